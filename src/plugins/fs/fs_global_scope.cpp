/*
 * Reads the access authority's "fs" global scope and converts its allow and deny lists into JSON
 * entries.
 */
#include "plugins/fs/fs_global_scope.h"

namespace quillmar::plugins {

fs::ScopeEntries fs_global_scope(const context::AccessAuthority& authority) {
  const auto& scope = authority.global_scope("fs");
  return fs::scope_entries_of(scope.allow, scope.deny);
}

}  // namespace quillmar::plugins
