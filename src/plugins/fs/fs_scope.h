#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/error.h"
#include "platform/known_folders.h"
#include "plugins/fs/path_pattern.h"

namespace quillmar::plugins::fs {

// The plugin's global scope as the access table hands it over, each entry in its JSON form.
struct ScopeEntries {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The compiled file scope. Each entry is a path text or an object whose member "path" holds one;
// a base-folder variable at its start is replaced by the folder it names on this machine. An
// entry whose folder this machine lacks admits nothing.
class FsScope {
 public:
  static Result<FsScope> compile(const ScopeEntries& entries, const platform::KnownFolders& folders,
                                 PatternOptions options);

  bool is_denied(const std::filesystem::path& path) const;
  bool is_admitted(const std::filesystem::path& path) const;

 private:
  std::vector<PathPattern> allow_;
  std::vector<PathPattern> deny_;
};

}  // namespace quillmar::plugins::fs
