#pragma once

#include "context/access_authority.h"
#include "plugins/fs/fs_scope.h"

namespace quillmar::plugins {

// The "fs" global scope as the access authority hands it out, each entry in its JSON form.
fs::ScopeEntries fs_global_scope(const context::AccessAuthority& authority);

}  // namespace quillmar::plugins
