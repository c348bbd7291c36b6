#include "framework/builtin/builtin_groups.h"

namespace quillmar::framework {

std::vector<Plugin> builtin_groups() {
  std::vector<Plugin> groups;
  groups.push_back(path_group());
  groups.push_back(event_group());
  groups.push_back(window_group());
  groups.push_back(webview_group());
  groups.push_back(app_group());
  groups.push_back(resources_group());
  groups.push_back(image_group());
  groups.push_back(menu_group());
  return groups;
}

// Groups whose commands this platform does not offer: every call answers not found.
Plugin image_group() {
  return framework_plugin(PluginBuilder("image"));
}
Plugin menu_group() {
  return framework_plugin(PluginBuilder("menu"));
}

}  // namespace quillmar::framework
