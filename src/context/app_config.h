/*
 * Plain value records for the application configuration. AppConfig gathers the product strings, an
 * AppSection with windows, security and tray settings, a BundleSection with icons and the webview
 * install mode, and per-plugin JSON settings. Each record has a defaulted equality, so two
 * configurations compare member by member, down to each window and each plugin value.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "context/window_spec.h"

namespace quillmar::context {

enum class WebviewInstallKind {
  download_bootstrapper,
  embed_bootstrapper,
  offline_installer,
  fixed_runtime,
  skip
};

struct WebviewInstallMode {
  WebviewInstallKind kind = WebviewInstallKind::download_bootstrapper;
  bool silent = true;
  std::string fixed_runtime_path;  // only for fixed_runtime
  friend bool operator==(const WebviewInstallMode&, const WebviewInstallMode&) = default;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;
  friend bool operator==(const SecurityConfig&, const SecurityConfig&) = default;
};

struct AppSection {
  std::vector<WindowSpec> windows;
  // On by default, which makes page_scripts add the global interface script to every webview.
  bool global_script_interface = true;
  SecurityConfig security;
  bool tray_icon = false;
  friend bool operator==(const AppSection&, const AppSection&) = default;
};

struct BundleSection {
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode;
  friend bool operator==(const BundleSection&, const BundleSection&) = default;
};

// Plugin name -> its settings; a plugin without an entry is initialised with an empty value.
using PluginSettings = std::unordered_map<std::string, nlohmann::json>;

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  AppSection app;
  BundleSection bundle;
  // An unordered map, so equality ignores insertion order but iteration order is unspecified.
  PluginSettings plugins;
  friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

}  // namespace quillmar::context
