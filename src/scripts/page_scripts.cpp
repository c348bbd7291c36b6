#include "scripts/page_scripts.h"

#include <array>

namespace quillmar::scripts {

std::span<const GlobalScript> global_page_scripts() {
  // Built on first use: the texts are defined in other translation units.
  static const std::array<GlobalScript, 6> scripts{{
      {"dialog", plugin_dialog},
      {"fs", plugin_fs},
      {"opener", plugin_opener},
      {"process", plugin_process},
      {"shell", plugin_shell},
      {"updater", plugin_updater},
  }};
  return scripts;
}

}  // namespace quillmar::scripts
