#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace quillmar::testing {

// Makes a new folder `<parent>/<prefix><random>` that did not exist before, as mkdtemp does.
inline std::filesystem::path make_unique_folder(const std::filesystem::path& parent,
                                                const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = parent / (prefix + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("no new folder could be made under " + parent.string());
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
  // The same in another folder.
  explicit TempDir(const std::filesystem::path& parent)
      : path_(make_unique_folder(parent, "quillmar-test-")) {}
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillmar::testing
