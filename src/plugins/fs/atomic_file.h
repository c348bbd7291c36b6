#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "platform/file_system.h"

namespace quillmar::plugins::fs {

// New contents for a file, written beside it under a temporary name and moved over it only once
// complete, so a failure midway leaves the old file (or none) and never half of the new one.
// Dropped without commit(), it removes the temporary file. Works inside `folder`, which must
// outlive it; the target name is replaced, never followed.
class AtomicFile {
 public:
  // `shown` is the path that error texts name. A replaced file keeps its permission bits;
  // a new one gets `mode` (default 0666), less the umask. `replaced_check` decides on the entry
  // that `name` opens when the new contents move there.
  static Result<AtomicFile> begin(const platform::Directory& folder, std::string name,
                                  std::string shown, std::optional<std::uint32_t> mode,
                                  platform::NameCheck replaced_check = {});

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  ~AtomicFile();

  // Sets the permission bits the file ends with, over what begin() chose.
  Result<void> set_mode(std::uint32_t mode);
  Result<void> write(std::span<const std::uint8_t> data);
  // Moves the new contents into place; with `must_be_new`, fails if the target exists by then.
  Result<void> commit(bool must_be_new);

 private:
  AtomicFile(const platform::Directory& folder, platform::File file, std::string temporary,
             std::string name, std::string shown, platform::NameCheck replaced_check);

  const platform::Directory* folder_;
  platform::File file_;
  std::string temporary_;
  std::string name_;
  std::string shown_;
  platform::NameCheck replaced_check_;
  bool done_ = false;
};

}  // namespace quillmar::plugins::fs
