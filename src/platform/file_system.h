#pragma once

// Files and folders reached through handles, so that what a caller checked is what it then uses.
//
// A caller never acts on a path it checked earlier: it opens a `Directory` (links on the way are
// followed by the system), asks the opened folder where it really is (`real_path`, read from the
// handle, not from the name), checks that answer, and then works on one entry of that folder by
// name. Entry names are single components, and the last component is never followed: a link
// there is opened, stated, removed or renamed as the link itself. A name that another process
// flips into a link between two calls can therefore only make a call fail; it cannot send it
// somewhere else.
//
// Paths and names cross this interface as UTF-8 text; backends turn them into the system's form
// with path_from_utf8() and back with utf8_from_path() (platform/path_text.h).
//
// What a backend provides (posix/file_system_posix.cpp is one):
// - every member below, native_path_rules(), file_error() and make_private_directory();
// - Directory::open follows links; every other call that takes a `name` does not follow a link
//   that `name` itself is, and refuses to open one as a file or a folder (FileErrorCode::
//   symbolic_link); a `name` is one component (no separator), or "." for the folder itself;
// - real_path() names the object the handle holds, links and "." / ".." resolved, in the form
//   the scope compares (on Windows: a drive path with "\" as GetFinalPathNameByHandleW gives it,
//   without the "\\?\" prefix);
// - a `NameCheck` passed with a name is called as that contract says, before the call acts;
// - error texts are the system's own description of the failure ("No such file or directory"),
//   and `code` sorts the failures that callers tell apart.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar::platform {

enum class FileErrorCode {
  not_found,
  already_exists,
  not_a_directory,
  is_a_directory,
  not_empty,
  symbolic_link,  // a name that must not be followed is a link
  refused,        // a NameCheck turned the entry down; `text` is its reason
  other,
};

struct FileError {
  FileErrorCode code = FileErrorCode::other;
  std::string text;  // the system's description of the failure
};

template <class T = void>
using FileResult = std::expected<T, FileError>;

// The system's own error for `code`, for a failure the caller found itself (a folder where a file
// must be, a name that exists).
FileError file_error(FileErrorCode code);

// How this platform's file system compares paths. Linux: byte for byte, "/" alone separates.
// Windows: letters without regard to case, every letter as NTFS folds it, "/" and "\" both
// separate.
struct PathRules {
  bool ascii_case_insensitive = false;
  bool backslash_separates = false;
  // Letters beyond ASCII fold too: names compare as case_folded() gives them.
  bool folds_every_letter = false;
};

PathRules native_path_rules();

// `name` (UTF-8) with its letters folded as this platform's file system folds them to compare
// names. Windows: each UTF-16 unit upper-cased, as NTFS's table of upper cases does. Where the
// file system folds no letters (Linux), `name` itself.
std::string case_folded(std::string_view name);

// Decides on an entry by its own name where the system opened it under another: on Windows a
// short name ("BUDGET~1.DOC") or another case of a name opens the entry, whose own name is then
// read from the handle. Called once the entry is open and before anything is read, changed or
// removed; an error ends the call with that error. Where an entry opens only under its own name
// (POSIX), it is never called.
using NameCheck = std::function<FileResult<void>(std::string_view own_name)>;

enum class EntryKind { file, directory, symbolic_link, other };

// The POSIX part of a file's status; absent on Windows.
struct PosixStatus {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;
  std::uint64_t links = 0;
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  std::uint64_t special_device = 0;
  std::uint64_t block_size = 0;
  std::uint64_t blocks = 0;
};

struct FileStatus {
  EntryKind kind = EntryKind::other;
  std::uint64_t size = 0;
  // Milliseconds since the epoch; nullopt where the file system keeps none.
  std::optional<std::int64_t> modified_ms;
  std::optional<std::int64_t> accessed_ms;
  std::optional<std::int64_t> created_ms;
  bool readonly = false;
  std::optional<std::uint32_t> attributes;  // Windows file attributes
  std::optional<PosixStatus> posix;
};

struct DirectoryEntry {
  std::string name;  // UTF-8; a name the system holds as invalid UTF-8 comes with U+FFFD
  EntryKind kind = EntryKind::other;
};

enum class Creation {
  existing_only,  // fail with not_found when the entry is missing
  create,         // open it, or create it when missing
  create_new,     // create it; fail with already_exists when it is there
};

struct OpenMode {
  bool read = true;
  bool write = false;
  bool append = false;  // every write goes to the end
  bool truncate = false;
  Creation creation = Creation::existing_only;
  std::uint32_t permissions = 0666;  // of a new file, less the umask; ignored where unsupported
};

enum class SeekOrigin { start, current, end };

// Owns one system handle (a descriptor, a HANDLE); kEmpty is the empty state. Move-only.
class NativeHandle {
 public:
  static constexpr std::intptr_t kEmpty = -1;

  NativeHandle() = default;
  explicit NativeHandle(std::intptr_t value) : value_(value) {}
  NativeHandle(NativeHandle&& other) noexcept : value_(std::exchange(other.value_, kEmpty)) {}
  NativeHandle& operator=(NativeHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, kEmpty));
    return *this;
  }
  NativeHandle(const NativeHandle&) = delete;
  NativeHandle& operator=(const NativeHandle&) = delete;
  ~NativeHandle() { reset(); }

  std::intptr_t get() const { return value_; }
  explicit operator bool() const { return value_ != kEmpty; }
  void reset(std::intptr_t value = kEmpty);
  // Closes now and reports how it went; the handle is empty afterwards.
  FileResult<void> close();

 private:
  std::intptr_t value_ = kEmpty;
};

// An open file. Calls on one File are not synchronised: the owner serialises them.
class File {
 public:
  File() = default;
  explicit File(NativeHandle handle) : handle_(std::move(handle)) {}

  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Up to `into.size()` bytes from the current position; 0 at the end of the file.
  FileResult<std::size_t> read(std::span<std::uint8_t> into);
  // All of `data`, retrying short writes.
  FileResult<void> write_all(std::span<const std::uint8_t> data);
  // The new position from the start.
  FileResult<std::uint64_t> seek(std::int64_t offset, SeekOrigin origin);
  FileResult<void> truncate(std::uint64_t length);
  FileResult<FileStatus> status() const;
  FileResult<void> set_permissions(std::uint32_t permissions);
  // Data and metadata on the disk.
  FileResult<void> sync();
  // Closes now, reporting a late write failure; the File is empty afterwards.
  FileResult<void> close() { return handle_.close(); }

  const NativeHandle& handle() const { return handle_; }

 private:
  NativeHandle handle_;
};

// An open folder: the base of every name-based operation.
class Directory {
 public:
  enum class Replace { allowed, refused };

  Directory() = default;
  explicit Directory(NativeHandle handle) : handle_(std::move(handle)) {}

  // The folder at `path` (absolute, UTF-8); links on the way and in its last name are followed.
  static FileResult<Directory> open(std::string_view path);

  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Where the opened folder is, read from the handle.
  FileResult<std::string> real_path() const;

  // With `check`, a file that exists is truncated only once `check` has accepted it.
  FileResult<File> open_file(std::string_view name, const OpenMode& mode,
                             const NameCheck& check = {}) const;
  FileResult<Directory> open_directory(std::string_view name, const NameCheck& check = {}) const;
  FileResult<FileStatus> status_of(std::string_view name, const NameCheck& check = {}) const;
  // The target of the link `name`, as the link holds it (UTF-8).
  FileResult<std::string> read_link(std::string_view name, const NameCheck& check = {}) const;
  // Every entry but "." and "..", in the system's order.
  FileResult<std::vector<DirectoryEntry>> entries() const;

  FileResult<void> make_directory(std::string_view name, std::uint32_t permissions) const;
  // Removes a file or a link (never what a link points to).
  FileResult<void> remove_file(std::string_view name, const NameCheck& check = {}) const;
  // Removes an empty folder.
  FileResult<void> remove_directory(std::string_view name, const NameCheck& check = {}) const;
  // Renames `name` to `new_name` in `to` (which may be this folder). With Replace::refused an
  // existing `new_name` fails the call with already_exists and stays as it was. `check` decides
  // on the entry moved, `replaced_check` on an entry that `new_name` already opens.
  FileResult<void> move_entry(std::string_view name, const Directory& to, std::string_view new_name,
                              Replace replace, const NameCheck& check = {},
                              const NameCheck& replaced_check = {}) const;

  const NativeHandle& handle() const { return handle_; }

 private:
  NativeHandle handle_;
};

// A new folder `prefix` + six random characters in `parent`, made so that nobody else can have
// made or claimed it first, readable only by its owner. Returns its real path.
FileResult<std::string> make_private_directory(std::string_view parent, std::string_view prefix);

}  // namespace quillmar::platform
