#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace quillmar::testing {

// Writes `bytes` to `path` as they are, replacing what was there.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillmar::testing
