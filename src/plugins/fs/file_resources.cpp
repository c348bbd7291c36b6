#include "plugins/fs/file_resources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "plugins/fs/command_args.h"

namespace quillmar::plugins::fs {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

Result<bool> LineReader::fill() {
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kChunk);
  ssize_t got;
  do {
    got = ::read(fd_.get(), buffer_.data() + old_size, kChunk);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    int error = errno;
    buffer_.resize(old_size);
    return std::unexpected(io_failure("read file", path_, error));
  }
  buffer_.resize(old_size + static_cast<std::size_t>(got));
  return got > 0;
}

Result<std::optional<Bytes>> LineReader::next_line() {
  std::lock_guard lock(mutex_);
  for (;;) {
    auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_);
    auto newline = std::find(begin, buffer_.end(), '\n');
    if (newline != buffer_.end()) {
      Bytes line(begin, newline);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start_ = static_cast<std::size_t>(newline - buffer_.begin()) + 1;
      return line;
    }
    if (at_end_) {
      if (start_ == buffer_.size()) return std::optional<Bytes>{};
      Bytes line(begin, buffer_.end());
      start_ = buffer_.size();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    auto more = fill();
    if (!more) return std::unexpected(more.error());
    if (!*more) at_end_ = true;
  }
}

}  // namespace quillmar::plugins::fs
