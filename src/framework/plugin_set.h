#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/plugin.h"

namespace quillmar::framework {

// The registered plugins in registration order.
class PluginSet {
 public:
  // Removes every plugin of the same name, then appends this one at the end.
  void register_plugin(Plugin plugin);

  const Plugin* find(std::string_view name) const;
  std::vector<std::string> names() const;
  std::size_t size() const { return plugins_.size(); }

  auto begin() const { return plugins_.begin(); }
  auto end() const { return plugins_.end(); }

 private:
  std::vector<std::unique_ptr<const Plugin>> plugins_;
};

}  // namespace quillmar::framework
