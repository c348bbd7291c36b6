#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "platform/main_thread_queue.h"

namespace quillmar::platform {

enum class FileDialogMode { open, save };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::open;
  std::string title;
  std::string default_path;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
};

// Shows a native file chooser without an owner on the main thread and blocks the calling thread
// until it closes: the chosen paths, or none when the user cancelled.
Result<std::vector<std::string>> pick_and_wait(MainThreadQueue& main_thread,
                                               const FileDialogRequest& request);

}  // namespace quillmar::platform
