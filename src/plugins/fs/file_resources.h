#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"
#include "platform/file_system.h"
#include "plugins/fs/fs_request.h"
#include "plugins/fs/resource_table.h"

namespace quillmar::plugins::fs {

// A file the page opened. Calls on one file run one at a time, so a seek cannot land between
// the halves of another call.
class OpenFile : public Resource {
 public:
  OpenFile(platform::File file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
  platform::File& file() { return file_; }
  const std::string& path() const { return path_; }

 private:
  std::mutex mutex_;
  platform::File file_;
  std::string path_;
};

// Hands out a text file line by line, without the line break ("\n" or "\r\n"). Each byte is
// looked at once, however long the line; a line longer than the read limit is an error.
class LineReader : public Resource {
 public:
  LineReader(platform::File file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  // The next line, or nullopt at the end of the file.
  Result<std::optional<Bytes>> next_line();

 private:
  Result<bool> fill();
  Bytes take_line(std::size_t end, std::size_t next_start);

  std::mutex mutex_;
  platform::File file_;
  std::string path_;
  Bytes buffer_;
  std::size_t start_ = 0;    // where the current line begins
  std::size_t scanned_ = 0;  // bytes before this hold no line break of the current line
  bool at_end_ = false;
};

}  // namespace quillmar::plugins::fs
