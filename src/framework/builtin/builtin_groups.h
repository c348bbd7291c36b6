#pragma once

#include <vector>

#include "framework/plugin.h"

namespace quillmar::framework {

// The framework's command groups, in the order they join the PluginSet.
std::vector<Plugin> builtin_groups();

Plugin path_group();
Plugin event_group();
Plugin window_group();
Plugin webview_group();
Plugin app_group();
Plugin resources_group();
Plugin image_group();
Plugin menu_group();

// The bridge's own plugin "__channel__" with its "fetch" command.
Plugin channel_plugin();

}  // namespace quillmar::framework
