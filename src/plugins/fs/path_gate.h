#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "plugins/fs/fs_scope.h"
#include "plugins/fs/path_pattern.h"
#include "plugins/fs/path_resolution.h"

namespace quillmar::plugins::fs {

// Hands over the plugin's global scope; called at the first command that needs it, and again
// after a failed compile.
using ScopeSource = std::function<ScopeEntries()>;

// A path the scope admitted, held as the opened folder that holds it and its last name. The
// folder is where the scope was checked, so a command works on `name` inside it and nowhere
// else; the name itself is never followed. Where the system opens the entry under another name
// (a short name, another case), every operation checks the entry's own name with `name_check`
// before it acts. When the folder could not be opened (it is missing), every operation fails with
// that error.
class PathTarget {
 public:
  PathTarget(std::string shown, platform::FileResult<platform::Directory> folder, std::string name,
             platform::NameCheck name_check = {})
      : shown_(std::move(shown)),
        folder_(std::move(folder)),
        name_(std::move(name)),
        name_check_(std::move(name_check)) {}

  // The path as the page wrote it, made absolute; error texts name it.
  const std::string& shown() const { return shown_; }
  const platform::FileResult<platform::Directory>& folder() const { return folder_; }
  // One component, or "." for the folder itself.
  const std::string& name() const { return name_; }
  // For the folder's calls on `name`: refuses an entry whose own name the scope refuses, with
  // FileErrorCode::refused and the gate's refusal as its text.
  const platform::NameCheck& name_check() const { return name_check_; }

  platform::FileResult<platform::File> open_file(const platform::OpenMode& mode) const;
  platform::FileResult<platform::Directory> open_directory() const;
  platform::FileResult<platform::FileStatus> status() const;
  platform::FileResult<void> make_directory(std::uint32_t permissions) const;
  platform::FileResult<void> remove_file() const;
  platform::FileResult<void> remove_directory() const;

 private:
  std::string shown_;
  platform::FileResult<platform::Directory> folder_;
  std::string name_;
  platform::NameCheck name_check_;
};

// Turns a page's path into the target a command may act on, or refuses it. A path must pass
// twice: as written (made absolute, ".." resolved lexically) and where it really is: its folder
// is opened, and the real location that the opened handle reports is checked, so neither a link
// inside an admitted folder nor a name swapped for a link meanwhile can lead outside it.
class PathGate {
 public:
  PathGate(PatternOptions options, platform::KnownFolders folders, ScopeSource source);

  // `page_path` is a path text or a "file:" URL; `base_directory` a page `BaseDirectory` number.
  Result<PathTarget> admit(std::string_view page_path, std::optional<long long> base_directory,
                           FinalLink final_link);
  // The same for an absolute path the plugin derived from an admitted one (a parent to create).
  Result<PathTarget> admit_absolute(const std::filesystem::path& absolute, FinalLink final_link);

  // Admits a dropped file exactly, a dropped folder with everything below it.
  void allow_dropped(const std::filesystem::path& path);

 private:
  Result<std::shared_ptr<const FsScope>> scope();
  Result<void> check(std::string_view path, std::string_view shown);
  bool dropped_admits(std::string_view path) const;
  platform::NameCheck name_check(const std::filesystem::path& real_folder,
                                 const std::string& shown);
  Result<PathTarget> locate(std::filesystem::path path, FinalLink final_link,
                            const std::string& shown);
  Result<void> check_missing(const std::filesystem::path& folder, const std::filesystem::path& name,
                             const std::string& shown);

  PatternOptions options_;
  platform::KnownFolders folders_;
  ScopeSource source_;
  mutable std::mutex mutex_;
  std::shared_ptr<const FsScope> compiled_;
  std::vector<PathPattern> dropped_;
};

}  // namespace quillmar::plugins::fs
