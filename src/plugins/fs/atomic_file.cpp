#include "plugins/fs/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "plugins/fs/command_args.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

std::string random_suffix() {
  std::random_device device;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", device(), device());
  return text;
}

}  // namespace

Result<void> write_all(int fd, std::span<const std::uint8_t> data, const stdfs::path& shown) {
  while (!data.empty()) {
    ssize_t wrote = ::write(fd, data.data(), data.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_failure("write file", shown, errno));
    }
    data = data.subspan(static_cast<std::size_t>(wrote));
  }
  return {};
}

AtomicFile::AtomicFile(UniqueFd fd, stdfs::path temporary, stdfs::path target, stdfs::path shown)
    : fd_(std::move(fd)),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      shown_(std::move(shown)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      shown_(std::move(other.shown_)),
      done_(std::exchange(other.done_, true)) {}

AtomicFile::~AtomicFile() {
  if (!done_) {
    fd_.reset();
    ::unlink(temporary_.c_str());
  }
}

Result<AtomicFile> AtomicFile::begin(const stdfs::path& target, const stdfs::path& shown,
                                     std::optional<mode_t> mode) {
  struct stat existing {};
  bool replaces = ::stat(target.c_str(), &existing) == 0;
  mode_t create_mode = mode.value_or(0666);
  for (int attempt = 0; attempt < 16; ++attempt) {
    stdfs::path temporary =
        target.parent_path() / ("." + target.filename().string() + "." + random_suffix() + ".tmp");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(io_failure("open file", shown, errno));
    }
    AtomicFile file(UniqueFd(fd), temporary, target, shown);
    if (replaces && ::fchmod(fd, existing.st_mode & 07777) != 0) {
      return std::unexpected(io_failure("open file", shown, errno));
    }
    return file;
  }
  return std::unexpected(io_failure("open file", shown, EEXIST));
}

Result<void> AtomicFile::set_mode(mode_t mode) {
  if (::fchmod(fd_.get(), mode) != 0)
    return std::unexpected(io_failure("open file", shown_, errno));
  return {};
}

Result<void> AtomicFile::write(std::span<const std::uint8_t> data) {
  return write_all(fd_.get(), data, shown_);
}

Result<void> AtomicFile::commit(bool must_be_new) {
  if (::fsync(fd_.get()) != 0 || fd_.close() != 0) {
    return std::unexpected(io_failure("write file", shown_, errno));
  }
  if (must_be_new) {
    // link() refuses an existing name, where rename() would replace it.
    if (::link(temporary_.c_str(), target_.c_str()) != 0) {
      return std::unexpected(io_failure("open file", shown_, errno));
    }
    ::unlink(temporary_.c_str());
  } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return std::unexpected(io_failure("write file", shown_, errno));
  }
  done_ = true;
  return {};
}

}  // namespace quillmar::plugins::fs
