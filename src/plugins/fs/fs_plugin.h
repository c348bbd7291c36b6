#pragma once

#include "framework/access/access_authority.h"
#include "framework/plugin.h"
#include "plugins/fs/fs_scope.h"

namespace quillmar::plugins {

// "fs": the page's file commands. Its setup manages an fs::FsFacility confined to the plugin's
// global scope; files dropped on a window join that scope.
Result<framework::Plugin> make_fs_plugin();

// The "fs" global scope as the access authority hands it out.
fs::ScopeEntries fs_global_scope(const framework::AccessAuthority& authority);

}  // namespace quillmar::plugins
