#include "scripts/page_scripts.h"

#include <array>
#include <cstdlib>

namespace quillmar::scripts {

std::string bridge_for(std::string_view address) {
  constexpr std::string_view kPlaceholder = "@QUILLMAR_BRIDGE_ADDRESS@";
  std::string text{bridge};
  auto at = text.find(kPlaceholder);
  // The placeholder is part of the embedded text; without it no page could reach the host.
  if (at == std::string::npos) std::abort();
  text.replace(at, kPlaceholder.size(), address);
  return text;
}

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
