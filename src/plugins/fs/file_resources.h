#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include "base/error.h"
#include "plugins/fs/fs_request.h"
#include "plugins/fs/resource_table.h"
#include "plugins/fs/unique_fd.h"

namespace quillmar::plugins::fs {

// A file the page opened. Calls on one file run one at a time, so a seek cannot land between
// the halves of another call.
class OpenFile : public Resource {
 public:
  OpenFile(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::mutex mutex_;
  UniqueFd fd_;
  std::filesystem::path path_;
};

// Hands out a text file line by line, without the line break ("\n" or "\r\n").
class LineReader : public Resource {
 public:
  LineReader(UniqueFd fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  // The next line, or nullopt at the end of the file.
  Result<std::optional<Bytes>> next_line();

 private:
  Result<bool> fill();

  std::mutex mutex_;
  UniqueFd fd_;
  std::filesystem::path path_;
  Bytes buffer_;
  std::size_t start_ = 0;
  bool at_end_ = false;
};

}  // namespace quillmar::plugins::fs
