#include "scripts/page_scripts.h"

#include <array>
#include <cstdlib>

namespace quillmar::scripts {

namespace {

void fill(std::string& text, std::string_view placeholder, std::string_view value) {
  auto at = text.find(placeholder);
  // The placeholders are part of the embedded text; without them no page could reach the host.
  if (at == std::string::npos) std::abort();
  text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string bridge_for(std::string_view address, std::string_view token) {
  std::string text{bridge};
  fill(text, "@QUILLMAR_BRIDGE_ADDRESS@", address);
  fill(text, "@QUILLMAR_BRIDGE_TOKEN@", token);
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
