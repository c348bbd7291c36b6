/*
 * Keeps plugins in registration order, each behind its own pointer, with at most one per name.
 */
#include "framework/plugin_set.h"

#include <algorithm>

namespace quillmar::framework {

void PluginSet::register_plugin(Plugin plugin) {
  // Registering a name again destroys the old plugin, so a pointer find returned for it no longer
  // holds, and the new plugin goes to the end.
  std::erase_if(plugins_, [&](const auto& existing) { return existing->name() == plugin.name(); });
  plugins_.push_back(std::make_unique<const Plugin>(std::move(plugin)));
}

const Plugin* PluginSet::find(std::string_view name) const {
  auto found = std::ranges::find_if(plugins_, [&](const auto& p) { return p->name() == name; });
  return found == plugins_.end() ? nullptr : found->get();
}

std::vector<std::string> PluginSet::names() const {
  std::vector<std::string> names;
  names.reserve(plugins_.size());
  for (const auto& plugin : plugins_) names.push_back(plugin->name());
  return names;
}

}  // namespace quillmar::framework
