/*
 * Describes one configured window as a plain record with default values, compared member by
 * member. build_windows fills every field but url from the generated configuration and parses url
 * while the context is built. Application::run creates a window only for records with create set.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/url.h"

namespace quillmar::context {

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };

struct Rgba {
  // Every channel defaults to zero, so a default Rgba is fully transparent black.
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// One configured window. Fields keep the order of the configuration record; sizes and positions
// are logical pixels.
struct WindowSpec {
  std::string label;
  // When false, Application::run skips this record and creates no window for it.
  bool create = true;
  // Parsed from the draft's text while the context is built; an address that fails to parse stops
  // the build.
  base::Url url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  // The default size is 800 by 600 logical pixels; x and y are optional and empty by default.
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<std::string> window_effects;  // never set here; kept as the record's slot
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<base::Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Rgba> background_color;

  friend bool operator==(const WindowSpec&, const WindowSpec&) = default;
};

}  // namespace quillmar::context
