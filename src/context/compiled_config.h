#pragma once

// What the generator writes from the configuration file: one translation unit per build variant
// defines these, so the rest of the program is the same for every variant.

#include <optional>
#include <string_view>
#include <vector>

#include "context/app_config.h"

namespace quillmar::context::compiled {

struct WindowDraft {
  WindowSpec spec;       // every field but the addresses
  std::string_view url;  // parsed when the context is built
};

std::string_view product_name();
std::string_view version();
std::string_view identifier();
std::string_view authors();
std::string_view description();
std::string_view package_name();
bool global_script_interface();
std::vector<WindowDraft> windows();
std::vector<std::string_view> bundle_icons();
WebviewInstallMode webview_install_mode();
PluginSettings plugin_settings();
std::string_view remote_origin();  // the access table's remote-page pattern
SecurityConfig security();
bool tray_icon();

// An extra root certificate (PEM) a staging or test variant trusts besides the compiled-in roots;
// empty in production.
std::string_view extra_root_certificate();

// True only in test variants, which honour QUILLMAR_TEST_FAULT.
bool test_hooks();

}  // namespace quillmar::context::compiled
