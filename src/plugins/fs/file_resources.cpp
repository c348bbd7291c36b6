/*
 * Serves a text file line by line from a growing byte buffer. next_line searches for a line break
 * from where the last search stopped; when it finds none, it asks fill to append one more chunk
 * from the file. start_ marks where the current line begins and scanned_ marks the point already
 * searched. at_end_ is set once a read returns no bytes, and the mutex makes next_line calls run
 * one at a time.
 */
#include "plugins/fs/file_resources.h"

#include <algorithm>
#include <string>

#include "plugins/fs/command_args.h"
#include "plugins/fs/read_limit.h"

namespace quillmar::plugins::fs {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

// Appends up to kChunk bytes and returns true if any arrived, false at end of file.
Result<bool> LineReader::fill() {
  // Dropping the lines handed out keeps the buffer at about one line; done only when they are at
  // least half of it, so a long line is not moved again with every chunk.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    // scanned_ is an offset into the buffer, so it moves back by the erased prefix just like
    // start_.
    scanned_ -= start_;
    start_ = 0;
  }
  std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kChunk);
  auto got = file_.read({buffer_.data() + old_size, kChunk});
  if (!got) {
    // On a failed read the size is restored, so no unread bytes are ever taken for data.
    buffer_.resize(old_size);
    return io_failed("read file", path_, got.error());
  }
  buffer_.resize(old_size + *got);
  return *got > 0;
}

Bytes LineReader::take_line(std::size_t end, std::size_t next_start) {
  Bytes line(buffer_.begin() + static_cast<std::ptrdiff_t>(start_),
             buffer_.begin() + static_cast<std::ptrdiff_t>(end));
  // A CR before the LF is dropped; at end of file a lone trailing CR is dropped as well.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  start_ = next_start;
  scanned_ = next_start;
  return line;
}

Result<std::optional<Bytes>> LineReader::next_line() {
  std::lock_guard lock(mutex_);
  for (;;) {
    // Resuming at scanned_ means a long line spread over many fills is searched only once.
    auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(std::max(start_, scanned_));
    auto newline = std::find(from, buffer_.end(), '\n');
    if (newline != buffer_.end()) {
      auto end = static_cast<std::size_t>(newline - buffer_.begin());
      return take_line(end, end + 1);
    }
    scanned_ = buffer_.size();
    // buffer_.size() - start_ is the length of the unfinished line so far; it is checked before
    // reading more.
    if (buffer_.size() - start_ > kMaxReadBytes) {
      return fail(ErrorKind::io, "failed to read file at path: " + path_ +
                                     " with error: a line is longer than " +
                                     std::to_string(kMaxReadBytes) + " bytes");
    }
    if (at_end_) {
      // Nothing is left after the last line break, so an empty file or one ending in "\n" yields
      // no extra empty line.
      if (start_ == buffer_.size()) return std::optional<Bytes>{};
      return take_line(buffer_.size(), buffer_.size());
    }
    auto more = fill();
    if (!more) return std::unexpected(more.error());
    // On the next pass the loop sees at_end_ and hands out the last line, which has no line break.
    if (!*more) at_end_ = true;
  }
}

}  // namespace quillmar::plugins::fs
