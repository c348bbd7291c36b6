/*
 * Implements AtomicFile. begin() creates a temporary sibling under a random name inside the
 * folder, write() adds data to it, and commit() syncs it, closes it and moves it over the target
 * name. Until a commit succeeds, done_ stays false and the destructor closes and deletes the
 * temporary. A move hands that duty to the new object and marks the old one done. Errors are
 * worded by io_failed with the shown path.
 */
#include "plugins/fs/atomic_file.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "plugins/fs/command_args.h"

namespace quillmar::plugins::fs {
namespace {

std::string random_suffix() {
  std::random_device device;
  char text[17];
  // Two random 32-bit words as 16 hex digits; the buffer holds 17 so the terminator fits.
  std::snprintf(text, sizeof text, "%08x%08x", device(), device());
  return text;
}

// A sibling name that the system takes however long `name` is: the whole name plus the suffix
// would pass the 255 a folder entry may hold once `name` nears it.
std::string temporary_name(std::string_view name) {
  // For example, a 300-byte name keeps 32 bytes, giving 1 + 32 + 1 + 16 + 4 = 54 bytes in all.
  constexpr std::size_t kNameKept = 32;
  std::size_t kept = std::min(name.size(), kNameKept);
  // Steps back while the byte at the cut is a continuation byte (10xxxxxx), so the kept prefix
  // ends on a whole character.
  while (kept > 0 && kept < name.size() &&
         (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
    --kept;  // not inside a UTF-8 sequence
  }
  return "." + std::string(name.substr(0, kept)) + "." + random_suffix() + ".tmp";
}

}  // namespace

AtomicFile::AtomicFile(const platform::Directory& folder, platform::File file,
                       std::string temporary, std::string name, std::string shown,
                       platform::NameCheck replaced_check)
    : folder_(&folder),
      file_(std::move(file)),
      temporary_(std::move(temporary)),
      name_(std::move(name)),
      shown_(std::move(shown)),
      replaced_check_(std::move(replaced_check)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : folder_(other.folder_),
      file_(std::move(other.file_)),
      temporary_(std::move(other.temporary_)),
      name_(std::move(other.name_)),
      shown_(std::move(other.shown_)),
      replaced_check_(std::move(other.replaced_check_)),
      done_(std::exchange(other.done_, true)) {}

AtomicFile::~AtomicFile() {
  if (!done_) {
    (void)file_.close();
    (void)folder_->remove_file(temporary_);
  }
}

Result<AtomicFile> AtomicFile::begin(const platform::Directory& folder, std::string name,
                                     std::string shown, std::optional<std::uint32_t> mode,
                                     platform::NameCheck replaced_check) {
  // Only a refusal by the name check stops here. Any other failure, such as a missing target, just
  // means there is no old mode to copy.
  auto existing = folder.status_of(name, replaced_check);
  if (!existing && existing.error().code == platform::FileErrorCode::refused) {
    return io_failed("open file", shown, existing.error());
  }
  platform::OpenMode create{.read = false,
                            .write = true,
                            .creation = platform::Creation::create_new,
                            .permissions = mode.value_or(0666)};
  // Only already_exists leads to a retry with a fresh name. After 16 clashes, begin fails with
  // already_exists.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temporary = temporary_name(name);
    auto file = folder.open_file(temporary, create);
    if (!file) {
      if (file.error().code == platform::FileErrorCode::already_exists) continue;
      return io_failed("open file", shown, file.error());
    }
    AtomicFile atomic(folder, std::move(*file), std::move(temporary), std::move(name),
                      std::move(shown), std::move(replaced_check));
    // The replaced file's permission bits, masked to 07777, win over the mode given for a new
    // file.
    if (existing && existing->posix) {
      if (auto kept = atomic.set_mode(existing->posix->mode & 07777); !kept) {
        // Returning here drops atomic, whose destructor removes the temporary.
        return std::unexpected(kept.error());
      }
    }
    return atomic;
  }
  return io_failed("open file", shown,
                   platform::file_error(platform::FileErrorCode::already_exists));
}

Result<void> AtomicFile::set_mode(std::uint32_t mode) {
  if (auto set = file_.set_permissions(mode); !set)
    return io_failed("open file", shown_, set.error());
  return {};
}

Result<void> AtomicFile::write(std::span<const std::uint8_t> data) {
  if (auto wrote = file_.write_all(data); !wrote) {
    return io_failed("write file", shown_, wrote.error());
  }
  return {};
}

Result<void> AtomicFile::commit(bool must_be_new) {
  // Syncs before closing and moving, so the data is on disk before the target name points at it.
  if (auto synced = file_.sync(); !synced) return io_failed("write file", shown_, synced.error());
  if (auto closed = file_.close(); !closed) return io_failed("write file", shown_, closed.error());
  auto replace =
      must_be_new ? platform::Directory::Replace::refused : platform::Directory::Replace::allowed;
  if (auto moved = folder_->move_entry(temporary_, *folder_, name_, replace, {}, replaced_check_);
      !moved) {
    // With must_be_new, a failed move is worded as failing to open the file.
    return io_failed(must_be_new ? "open file" : "write file", shown_, moved.error());
  }
  // Only a completed move marks done. After any earlier failure, the destructor still removes the
  // temporary.
  done_ = true;
  return {};
}

}  // namespace quillmar::plugins::fs
