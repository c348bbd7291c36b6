#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "context/scope_value.h"
#include "platform/known_folders.h"
#include "plugins/fs/path_pattern.h"

namespace quillmar::plugins::fs {

// The plugin's global scope as the access table hands it over, each entry in its JSON form.
struct ScopeEntries {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The entries of a global scope held as ScopeValues (a PluginScope's allow and deny lists).
ScopeEntries scope_entries_of(const std::vector<context::ScopeValue>& allow,
                              const std::vector<context::ScopeValue>& deny);

// The compiled file scope. Each entry is a path text or an object whose member "path" holds one;
// a base-folder variable at its start is replaced by the folder it names on this machine. An
// entry whose folder this machine lacks admits nothing.
class FsScope {
 public:
  static Result<FsScope> compile(const ScopeEntries& entries, const platform::KnownFolders& folders,
                                 PatternOptions options);

  // `path` is absolute, UTF-8.
  bool is_denied(std::string_view path) const;
  bool is_admitted(std::string_view path) const;

 private:
  platform::PathRules rules_;
  std::vector<PathPattern> allow_;
  std::vector<PathPattern> deny_;
};

}  // namespace quillmar::plugins::fs
