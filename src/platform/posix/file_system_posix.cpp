/*
 * Implements the file-system interface on Linux over directory descriptors. A Directory holds an
 * O_PATH descriptor, and each entry operation resolves one checked name against it with the *at
 * calls, so a name cannot reach another folder. Failures turn errno into a FileErrorCode carrying
 * the system's message, and file_error goes the other way. File wraps an open descriptor for
 * reading, writing, seeking and status through statx. The NameCheck arguments go unused here,
 * because checked_name guards every name.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/file_system.h"

namespace quillmar::platform {
namespace {

// Only the listed errno values get their own code; every other value becomes other. The message
// always comes from the system's text for the errno.
FileError error_of(int error) {
  FileErrorCode code = FileErrorCode::other;
  switch (error) {
    case ENOENT:
      code = FileErrorCode::not_found;
      break;
    case EEXIST:
      code = FileErrorCode::already_exists;
      break;
    case ENOTDIR:
      code = FileErrorCode::not_a_directory;
      break;
    case EISDIR:
      code = FileErrorCode::is_a_directory;
      break;
    case ENOTEMPTY:
      code = FileErrorCode::not_empty;
      break;
    case ELOOP:
      code = FileErrorCode::symbolic_link;
      break;
    default:
      break;
  }
  return FileError{code, std::generic_category().message(error)};
}

// Reads errno at once, so it must run straight after the failing call, before anything else can
// change errno.
std::unexpected<FileError> last_error() {
  return std::unexpected(error_of(errno));
}

// The handle stores an intptr_t; a descriptor always fits back into an int.
int fd_of(const NativeHandle& handle) {
  return static_cast<int>(handle.get());
}

// A name is one component: a separator would let it walk to another folder.
FileResult<std::string> checked_name(std::string_view name) {
  // Rejects an empty name, a '/', and a NUL, which would cut c_str() short and name a different
  // entry.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::unexpected(FileError{FileErrorCode::other, "invalid file name"});
  }
  return std::string(name);
}

EntryKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::directory;
  if (S_ISLNK(mode)) return EntryKind::symbolic_link;
  return EntryKind::other;
}

// tv_sec 2 and tv_nsec 345678901 give 2345 ms; the sub-millisecond part is dropped.
std::int64_t milliseconds(const struct statx_timestamp& time) {
  return time.tv_sec * 1000 + static_cast<std::int64_t>(time.tv_nsec / 1000000);
}

FileStatus status_from(const struct statx& info) {
  FileStatus status;
  status.kind = kind_of(info.stx_mode);
  status.size = info.stx_size;
  status.modified_ms = milliseconds(info.stx_mtime);
  status.accessed_ms = milliseconds(info.stx_atime);
  // Birth time counts only when the kernel reports it; otherwise created_ms keeps its default.
  if ((info.stx_mask & STATX_BTIME) != 0) status.created_ms = milliseconds(info.stx_btime);
  // Read-only means nobody has a write bit: mode 0444 is read-only, 0644 is not.
  status.readonly = (info.stx_mode & 0222) == 0;
  status.posix = PosixStatus{
      static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
      info.stx_ino,
      info.stx_mode,
      info.stx_nlink,
      info.stx_uid,
      info.stx_gid,
      static_cast<std::uint64_t>(makedev(info.stx_rdev_major, info.stx_rdev_minor)),
      info.stx_blksize,
      info.stx_blocks,
  };
  return status;
}

FileResult<FileStatus> statx_at(int fd, const char* name, int flags) {
  struct statx info {};
  // Asks for birth time as well, which the kernel may leave out; status_from checks the mask.
  if (::statx(fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return last_error();
  return status_from(info);
}

int open_flags(const OpenMode& mode) {
  bool writes = mode.write || mode.append;
  // With O_NOFOLLOW, a link in the final place fails with ELOOP, which becomes symbolic_link.
  // O_NOCTTY keeps an opened terminal from becoming the controlling one.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  // Read with write or append gives O_RDWR, append alone gives O_WRONLY with O_APPEND, and neither
  // gives O_RDONLY.
  flags |= mode.read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (mode.append) flags |= O_APPEND;
  if (mode.truncate) flags |= O_TRUNC;
  if (mode.creation == Creation::create) flags |= O_CREAT;
  // O_EXCL makes an existing name fail with EEXIST, which becomes already_exists.
  if (mode.creation == Creation::create_new) flags |= O_CREAT | O_EXCL;
  return flags;
}

}  // namespace

// Builds an error from a typical errno for the code, so its message reads like a real failure;
// other becomes EIO.
FileError file_error(FileErrorCode code) {
  switch (code) {
    case FileErrorCode::not_found:
      return error_of(ENOENT);
    case FileErrorCode::already_exists:
      return error_of(EEXIST);
    case FileErrorCode::not_a_directory:
      return error_of(ENOTDIR);
    case FileErrorCode::is_a_directory:
      return error_of(EISDIR);
    case FileErrorCode::not_empty:
      return error_of(ENOTEMPTY);
    case FileErrorCode::symbolic_link:
      return error_of(ELOOP);
    case FileErrorCode::refused:
      return error_of(EACCES);
    case FileErrorCode::other:
      break;
  }
  return error_of(EIO);
}

// POSIX names are compared exactly, and only '/' separates them.
PathRules native_path_rules() {
  return PathRules{.ascii_case_insensitive = false, .backslash_separates = false};
}

// Folding is the identity here, because native_path_rules says names are case-sensitive.
std::string case_folded(std::string_view name) {
  return std::string(name);
}

// Closes any descriptor held before taking the new one; the result of that close is not reported,
// unlike close() below.
void NativeHandle::reset(std::intptr_t value) {
  if (value_ != kEmpty) ::close(static_cast<int>(value_));
  value_ = value;
}

// Empties the handle first, so the descriptor is never closed twice. EINTR is not reported,
// because on Linux the descriptor is released either way.
FileResult<void> NativeHandle::close() {
  int fd = static_cast<int>(std::exchange(value_, kEmpty));
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

// Retries after signals. The result may be shorter than into, and 0 means end of file.
FileResult<std::size_t> File::read(std::span<std::uint8_t> into) {
  for (;;) {
    ssize_t got = ::read(fd_of(handle_), into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return last_error();
  }
}

// Keeps writing until every byte is out: with 10 bytes, a write of 4 leaves a 6-byte span for the
// next call.
FileResult<void> File::write_all(std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    ssize_t wrote = ::write(fd_of(handle_), data.data(), data.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data = data.subspan(static_cast<std::size_t>(wrote));
  }
  return {};
}

FileResult<std::uint64_t> File::seek(std::int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::start     ? SEEK_SET
               : origin == SeekOrigin::current ? SEEK_CUR
                                               : SEEK_END;
  // The new offset is counted from the start of the file, whatever the origin was.
  off_t position = ::lseek(fd_of(handle_), static_cast<off_t>(offset), whence);
  if (position < 0) return last_error();
  return static_cast<std::uint64_t>(position);
}

FileResult<void> File::truncate(std::uint64_t length) {
  if (::ftruncate(fd_of(handle_), static_cast<off_t>(length)) != 0) return last_error();
  return {};
}

FileResult<FileStatus> File::status() const {
  // An empty name with AT_EMPTY_PATH makes statx describe the descriptor itself.
  return statx_at(fd_of(handle_), "", AT_EMPTY_PATH);
}

FileResult<void> File::set_permissions(std::uint32_t permissions) {
  if (::fchmod(fd_of(handle_), static_cast<mode_t>(permissions)) != 0) return last_error();
  return {};
}

FileResult<void> File::sync() {
  if (::fsync(fd_of(handle_)) != 0) return last_error();
  return {};
}

// Rejects an empty path or one containing a NUL before any system call is made.
FileResult<Directory> Directory::open(std::string_view path) {
  std::string text(path);
  if (text.empty() || text.find('\0') != std::string::npos) {
    return std::unexpected(FileError{FileErrorCode::other, "invalid path"});
  }
  // The O_PATH descriptor only anchors *at calls and fstat, and it cannot be listed. Links inside
  // the given path are followed here, unlike in open_directory.
  int fd = ::open(text.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return Directory(NativeHandle(fd));
}

// The kernel's own record of where the descriptor points. Without /proc there is no answer, and
// callers must then refuse rather than guess.
FileResult<std::string> Directory::real_path() const {
  // readlink neither ends the text with NUL nor reports truncation. A result that fills the buffer
  // may be cut short, so the buffer doubles (256, 512, ...) until the result fits with room left
  // over.
  std::string link = "/proc/self/fd/" + std::to_string(fd_of(handle_));
  std::string target(256, '\0');
  for (;;) {
    ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return last_error();
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  // A removed folder reads as "<path> (deleted)", which is no path at all.
  struct stat info {};
  if (::fstat(fd_of(handle_), &info) != 0) return last_error();
  // A link count of 0 means the folder was removed. A target without a leading '/' is not a path
  // either, so both cases report not_found.
  if (info.st_nlink == 0 || !target.starts_with('/')) return std::unexpected(error_of(ENOENT));
  return target;
}

// An entry opens here only under its own name, which the caller checked: no NameCheck is called.
FileResult<File> Directory::open_file(std::string_view name, const OpenMode& mode,
                                      const NameCheck&) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  // Non-blocking only while opening, so a FIFO without a writer cannot hold the caller.
  int fd = ::openat(fd_of(handle_), checked->c_str(), open_flags(mode) | O_NONBLOCK,
                    static_cast<mode_t>(mode.permissions));
  if (fd < 0) return last_error();
  // From here the handle owns fd, so any early return below closes it.
  NativeHandle handle(fd);
  int flags = ::fcntl(fd, F_GETFL);
  // Clears O_NONBLOCK again, so that later reads and writes block as usual.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
  return File(std::move(handle));
}

FileResult<Directory> Directory::open_directory(std::string_view name, const NameCheck&) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  int fd =
      ::openat(fd_of(handle_), checked->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // When this succeeds, the entry is a real directory, not a link to one.
  if (fd >= 0) return Directory(NativeHandle(fd));
  int error = errno;
  // O_PATH opens a link itself, which then is "not a directory"; say what it is.
  if (error == ENOTDIR) {
    // Looks at the entry without following it, so that a link can be reported as symbolic_link and
    // not as not_a_directory.
    auto status = status_of(name);
    if (status && status->kind == EntryKind::symbolic_link) return std::unexpected(error_of(ELOOP));
  }
  return std::unexpected(error_of(error));
}

FileResult<FileStatus> Directory::status_of(std::string_view name, const NameCheck&) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  // AT_SYMLINK_NOFOLLOW describes a link itself rather than what it points to.
  return statx_at(fd_of(handle_), checked->c_str(), AT_SYMLINK_NOFOLLOW);
}

FileResult<std::string> Directory::read_link(std::string_view name, const NameCheck&) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  std::string target(256, '\0');
  for (;;) {
    // Uses the same doubling as real_path, because readlinkat also truncates without saying so.
    ssize_t length = ::readlinkat(fd_of(handle_), checked->c_str(), target.data(), target.size());
    if (length < 0) return last_error();
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

FileResult<std::vector<DirectoryEntry>> Directory::entries() const {
  // Opens "." again with read access, because the O_PATH descriptor cannot be listed. fdopendir
  // takes ownership of this new fd, and closedir closes it.
  int fd = ::openat(fd_of(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    int error = errno;
    ::close(fd);
    return std::unexpected(error_of(error));
  }
  std::vector<DirectoryEntry> found;
  for (;;) {
    // errno is zeroed before each call, so that a null result with errno still 0 means the end of
    // the listing, not a failure.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::other;
    switch (entry->d_type) {
      case DT_REG:
        kind = EntryKind::file;
        break;
      case DT_DIR:
        kind = EntryKind::directory;
        break;
      case DT_LNK:
        kind = EntryKind::symbolic_link;
        break;
      // Some file systems give no type in the entry. The entry is then examined without following
      // links; if that fails too, it stays other.
      case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
          kind = kind_of(info.st_mode);
        }
        break;
      }
      default:
        break;
    }
    // Types such as FIFOs, sockets and devices are listed as other.
    found.push_back({std::string(name), kind});
  }
  // Saved before closedir, which could overwrite it.
  int error = errno;
  ::closedir(stream);
  if (error != 0) return std::unexpected(error_of(error));
  return found;
}

FileResult<void> Directory::make_directory(std::string_view name, std::uint32_t permissions) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  // As with mkdir, the process umask still clears bits from permissions.
  if (::mkdirat(fd_of(handle_), checked->c_str(), static_cast<mode_t>(permissions)) != 0) {
    return last_error();
  }
  return {};
}

FileResult<void> Directory::remove_file(std::string_view name, const NameCheck&) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  // Flag 0 removes only non-directories; a directory fails with EISDIR, which becomes
  // is_a_directory.
  if (::unlinkat(fd_of(handle_), checked->c_str(), 0) != 0) return last_error();
  return {};
}

FileResult<void> Directory::remove_directory(std::string_view name, const NameCheck&) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  if (::unlinkat(fd_of(handle_), checked->c_str(), AT_REMOVEDIR) != 0) {
    // Some file systems say EEXIST for a folder that still holds entries.
    if (errno == EEXIST) return std::unexpected(error_of(ENOTEMPTY));
    return last_error();
  }
  return {};
}

FileResult<void> Directory::move_entry(std::string_view name, const Directory& to,
                                       std::string_view new_name, Replace replace, const NameCheck&,
                                       const NameCheck&) const {
  auto from_name = checked_name(name);
  if (!from_name) return std::unexpected(from_name.error());
  auto to_name = checked_name(new_name);
  if (!to_name) return std::unexpected(to_name.error());
  int from_fd = fd_of(handle_);
  int to_fd = fd_of(to.handle_);
  if (replace == Replace::allowed) {
    // renameat replaces an existing target in a single step.
    if (::renameat(from_fd, from_name->c_str(), to_fd, to_name->c_str()) != 0) return last_error();
    return {};
  }
  // RENAME_NOREPLACE fails with EEXIST when new_name already exists.
  if (::renameat2(from_fd, from_name->c_str(), to_fd, to_name->c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  // EINVAL or ENOSYS means the flag is not supported here; any other error is final.
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  // A file system without RENAME_NOREPLACE: a hard link refuses an existing name as well.
  if (::linkat(from_fd, from_name->c_str(), to_fd, to_name->c_str(), 0) != 0) return last_error();
  ::unlinkat(from_fd, from_name->c_str(), 0);
  return {};
}

FileResult<std::string> make_private_directory(std::string_view parent, std::string_view prefix) {
  // With parent "/tmp" and prefix "qm-", the pattern is "/tmp/qm-XXXXXX". mkdtemp replaces the Xs
  // and creates the folder with mode 0700.
  std::string pattern = std::string(parent) + "/" + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return last_error();
  auto made = Directory::open(pattern);
  if (!made) return std::unexpected(made.error());
  // Returns the kernel's path for the new folder, so links in parent come back resolved.
  return made->real_path();
}

}  // namespace quillmar::platform
