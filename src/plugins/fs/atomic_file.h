#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/error.h"
#include "plugins/fs/unique_fd.h"

namespace quillmar::plugins::fs {

// New contents for a file, written beside it under a temporary name and moved over it only once
// complete, so a failure midway leaves the old file (or none) and never half of the new one.
// Dropped without commit(), it removes the temporary file.
class AtomicFile {
 public:
  // `shown` is the path that error texts name. A replaced file keeps its permission bits;
  // a new one gets `mode` (default 0666), less the umask.
  static Result<AtomicFile> begin(const std::filesystem::path& target,
                                  const std::filesystem::path& shown, std::optional<mode_t> mode);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  ~AtomicFile();

  // Sets the permission bits the file ends with, over what begin() chose.
  Result<void> set_mode(mode_t mode);
  Result<void> write(std::span<const std::uint8_t> data);
  // Moves the new contents into place; with `must_be_new`, fails if the target exists by then.
  Result<void> commit(bool must_be_new);

 private:
  AtomicFile(UniqueFd fd, std::filesystem::path temporary, std::filesystem::path target,
             std::filesystem::path shown);

  UniqueFd fd_;
  std::filesystem::path temporary_;
  std::filesystem::path target_;
  std::filesystem::path shown_;
  bool done_ = false;
};

// Writes all of `data` to `fd`, retrying short writes.
Result<void> write_all(int fd, std::span<const std::uint8_t> data,
                       const std::filesystem::path& shown);

}  // namespace quillmar::plugins::fs
