#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmar::testing {

// A file's bytes, whole; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quillmar::testing
