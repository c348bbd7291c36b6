#pragma once

#include "framework/plugin.h"

namespace quillmar::plugins {

// "fs": the page's file commands. Its setup manages an fs::FsFacility confined to the plugin's
// global scope; files dropped on a window join that scope.
Result<framework::Plugin> make_fs_plugin();

}  // namespace quillmar::plugins
