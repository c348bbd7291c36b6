/*
 * Compiles the fs global scope into path patterns and answers whether an absolute path is admitted
 * or denied. Each allow or deny entry is a path text or an object with a text member "path". An
 * entry starting with a known base-folder variable is rooted at that folder, and also at its real
 * location when links make the two differ. Repeated texts are compiled only once within each list.
 * Matching splits the path once and tries each pattern until one fits.
 */
#include "plugins/fs/fs_scope.h"

#include <set>
#include <string>

#include "platform/path_text.h"
#include "plugins/fs/path_resolution.h"
#include "plugins/fs/real_location.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

Result<std::string> entry_path(const nlohmann::json& entry) {
  if (entry.is_string()) return entry.get<std::string>();
  if (entry.is_object()) {
    auto member = entry.find("path");
    if (member != entry.end() && member->is_string()) return member->get<std::string>();
  }
  // The offending entry is dumped into the message so the bad setting can be found.
  return fail(ErrorKind::scope,
              "error deserializing scope: an entry must be a path text or an object with "
              "a text member \"path\", found " +
                  entry.dump());
}

// Appends the patterns of one entry: the folder as configured and, when links make it differ,
// the folder's real location, so the real form of a path can be checked as well.
Result<void> add_entry(const nlohmann::json& entry, const platform::KnownFolders& folders,
                       PatternOptions options, std::vector<PathPattern>& out,
                       std::set<std::string>& seen) {
  auto text = entry_path(entry);
  if (!text) return std::unexpected(text.error());
  // The global scope repeats entries; one compiled copy decides the same.
  if (!seen.insert(*text).second) return {};
  std::string_view pattern = *text;
  // Without a leading '$' the whole text is the pattern, with no base folder.
  if (!pattern.starts_with('$')) {
    out.push_back(PathPattern::compile({}, pattern, options));
    return {};
  }
  auto end = pattern.find_first_of("/\\");
  // The variable runs up to the first separator of either kind; "$X/a/b" splits into "$X" and
  // "/a/b".
  auto folder = platform::folder_from_variable(pattern.substr(0, end));
  if (!folder) {
    // A text that names no known variable is kept as literal pattern text.
    out.push_back(PathPattern::compile({}, pattern, options));
    return {};
  }
  auto resolved = folders.resolve(*folder);
  // A folder this machine cannot resolve adds no pattern, so the entry matches nothing.
  if (!resolved) return {};
  // rest keeps its leading separator; with no separator it is empty.
  std::string_view rest = end == std::string_view::npos ? std::string_view{} : pattern.substr(end);
  stdfs::path configured = lexically_absolute(*resolved);
  out.push_back(PathPattern::compile(platform::utf8_from_path(configured), rest, options));
  // Read from an opened handle: the library's own resolution cannot read every kind of link.
  auto real = real_location(configured);
  // A second pattern is added only when the real location differs; a failed lookup simply adds
  // none.
  if (real && *real != configured)
    out.push_back(PathPattern::compile(platform::utf8_from_path(*real), rest, options));
  return {};
}

bool any_matches(const std::vector<PathPattern>& patterns, std::string_view path,
                 const platform::PathRules& rules) {
  // The path is split once here so that every pattern reuses the same pieces.
  SplitPath split = split_path(path, rules);
  for (const auto& pattern : patterns) {
    if (pattern.matches(split)) return true;
  }
  return false;
}

}  // namespace

ScopeEntries scope_entries_of(const std::vector<context::ScopeValue>& allow,
                              const std::vector<context::ScopeValue>& deny) {
  ScopeEntries entries;
  entries.allow.reserve(allow.size());
  for (const auto& value : allow) entries.allow.push_back(value.to_json());
  entries.deny.reserve(deny.size());
  for (const auto& value : deny) entries.deny.push_back(value.to_json());
  return entries;
}

Result<FsScope> FsScope::compile(const ScopeEntries& entries, const platform::KnownFolders& folders,
                                 PatternOptions options) {
  FsScope scope;
  // Paths are split with the same rules the patterns were compiled with.
  scope.rules_ = options.rules;
  std::set<std::string> seen_allow;
  std::set<std::string> seen_deny;
  for (const auto& entry : entries.allow) {
    if (auto added = add_entry(entry, folders, options, scope.allow_, seen_allow); !added) {
      return std::unexpected(added.error());
    }
  }
  // A bad entry in either list fails the whole compile, so no partial scope is returned.
  for (const auto& entry : entries.deny) {
    if (auto added = add_entry(entry, folders, options, scope.deny_, seen_deny); !added) {
      return std::unexpected(added.error());
    }
  }
  return scope;
}

// This only consults the deny list; how deny and allow combine is up to the caller.
bool FsScope::is_denied(std::string_view path) const {
  return any_matches(deny_, path, rules_);
}

bool FsScope::is_admitted(std::string_view path) const {
  return any_matches(allow_, path, rules_);
}

}  // namespace quillmar::plugins::fs
