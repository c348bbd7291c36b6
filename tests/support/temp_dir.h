#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmar::testing {

// A name written in UTF-8 as a path, on every system (a plain string is the ANSI code page on
// Windows).
inline std::filesystem::path path_of_utf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Makes a new folder `<parent>/<prefix><random>` that did not exist before, as mkdtemp does.
// `prefix` is UTF-8.
inline std::filesystem::path make_unique_folder(const std::filesystem::path& parent,
                                                const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        parent / path_of_utf8(prefix + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("no new folder could be made under " + parent.string());
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
  // The same in another folder, its name starting with `prefix` (UTF-8).
  explicit TempDir(const std::filesystem::path& parent,
                   const std::string& prefix = "quillmar-test-")
      : path_(make_unique_folder(parent, prefix)) {}
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  // `name` is UTF-8.
  std::filesystem::path operator/(std::string_view name) const {
    return path_ / path_of_utf8(name);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quillmar::testing
