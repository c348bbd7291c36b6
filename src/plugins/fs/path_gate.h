#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/known_folders.h"
#include "plugins/fs/fs_scope.h"
#include "plugins/fs/path_pattern.h"
#include "plugins/fs/path_resolution.h"

namespace quillmar::plugins::fs {

// Hands over the plugin's global scope; called at the first command that needs it, and again
// after a failed compile.
using ScopeSource = std::function<ScopeEntries()>;

// Turns a page's path into the absolute path a command may act on, or refuses it. A path must
// pass twice: as written (made absolute, ".." resolved lexically) and with its symbolic links
// resolved, so a link inside an admitted folder cannot lead outside it.
class PathGate {
 public:
  PathGate(PatternOptions options, platform::KnownFolders folders, ScopeSource source);

  // `page_path` is a path text or a "file:" URL; `base_directory` a page `BaseDirectory` number.
  Result<std::filesystem::path> admit(std::string_view page_path,
                                      std::optional<long long> base_directory,
                                      FinalLink final_link);

  // Admits a dropped file exactly, a dropped folder with everything below it.
  void allow_dropped(const std::filesystem::path& path);

 private:
  Result<std::shared_ptr<const FsScope>> scope();
  Result<void> check(const std::filesystem::path& path);
  bool dropped_admits(const std::filesystem::path& path) const;

  PatternOptions options_;
  platform::KnownFolders folders_;
  ScopeSource source_;
  mutable std::mutex mutex_;
  std::shared_ptr<const FsScope> compiled_;
  std::vector<PathPattern> dropped_;
};

}  // namespace quillmar::plugins::fs
