/*
 * Creates a toplevel GTK window that holds one WebKit web view, configured from a WindowSpec and
 * WebViewOptions, and answers the Window queries from the live widgets. The constructor applies
 * the spec and builds the view with its user scripts, TLS trust and drop handler. It then
 * registers the window with the event loop and starts loading the spec's URL. When GTK destroys
 * the window, on_destroy clears window_ and view_, so later queries return empty or default
 * values. Sizes and positions come from GTK in logical units; they are multiplied by the scale
 * factor and truncated to physical pixels.
 */
#include "platform/gtk/window_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "platform/gtk/event_loop_gtk.h"
#include "platform/gtk/tls_trust_gtk.h"

namespace quillmar::platform::gtk {
namespace {

int logical(double value) {
  // Rounds to the nearest integer, with halves going away from zero: 799.5 gives 800.
  return static_cast<int>(std::lround(value));
}

void apply_size_limits(GtkWindow* window, const context::WindowSpec& spec) {
  GdkGeometry geometry{};
  int hints = 0;
  if (spec.min_width || spec.min_height) {
    // A side with no minimum gets 0, which leaves that side unconstrained.
    geometry.min_width = logical(spec.min_width.value_or(0));
    geometry.min_height = logical(spec.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    // A side with no maximum gets G_MAXINT16, so a max_width of 1200 alone gives limits of 1200 by
    // 32767, which leaves the height free.
    geometry.max_width = spec.max_width ? logical(*spec.max_width) : G_MAXINT16;
    geometry.max_height = spec.max_height ? logical(*spec.max_height) : G_MAXINT16;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // With no limit set, the hints call is not made at all.
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
}

void apply_window_spec(GtkWindow* window, const context::WindowSpec& spec, const WindowIcon* icon) {
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, logical(spec.width), logical(spec.height));
  apply_size_limits(window, spec);
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_keep_below(window, spec.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  // The one skip_taskbar flag drives both the taskbar hint and the pager hint.
  gtk_window_set_skip_pager_hint(window, spec.skip_taskbar);
  gtk_window_set_focus_on_map(window, spec.focus);
  if (spec.visible_on_all_workspaces) gtk_window_stick(window);
  // Centering wins over an explicit position, and an explicit position needs both x and y.
  if (spec.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (spec.x && spec.y) {
    gtk_window_move(window, logical(*spec.x), logical(*spec.y));
  }
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);
  // The icon is used only when the buffer holds width × height × 4 bytes of RGBA, for example 4096
  // bytes for 32 by 32; a shorter buffer leaves the window without this icon.
  if (icon && icon->rgba.size() >= std::size_t{icon->width} * icon->height * 4) {
    // The pixels are the program's constant data, so the pixbuf only points at them.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
        static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr);
    gtk_window_set_icon(window, pixbuf);
    // gtk_window_set_icon keeps its own reference, so this one is released.
    g_object_unref(pixbuf);
  }
}

WebKitUserContentManager* content_manager(const WebViewOptions& options) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  for (const auto& script : options.scripts) {
    if (script.source.empty()) continue;
    WebKitUserScript* user_script =
        webkit_user_script_new(script.source.c_str(),
                               script.all_frames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES
                                                 : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
  }
  // The caller owns the returned reference.
  return manager;
}

void apply_webview_spec(WebKitWebView* view, const context::WindowSpec& spec) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (spec.user_agent) webkit_settings_set_user_agent(settings, spec.user_agent->c_str());
  // Developer extras stay off unless the spec asks for them.
  webkit_settings_set_enable_developer_extras(settings, spec.devtools.value_or(false));
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (spec.background_color) {
    // Colour channels arrive as 0 to 255 and are scaled to 0 to 1, so 128 becomes about 0.502.
    GdkRGBA color{spec.background_color->red / 255.0, spec.background_color->green / 255.0,
                  spec.background_color->blue / 255.0, spec.background_color->alpha / 255.0};
    webkit_web_view_set_background_color(view, &color);
  } else if (spec.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
}

// Data for one drop handler: the window's label and a pointer into that window's own options, so
// the callback sees on_drag_drop as that window holds it.
struct DropTarget {
  std::string label;
  WebViewOptions* options;
};

void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                  gpointer raw) {
  auto* target = static_cast<DropTarget*>(raw);
  gchar** uris = gtk_selection_data_get_uris(data);
  // The URI list is freed on both paths, including when no drop callback is set.
  if (!uris || !target->options->on_drag_drop) {
    g_strfreev(uris);
    return;
  }
  std::vector<std::filesystem::path> paths;
  for (gchar** uri = uris; *uri; ++uri) {
    // Only URIs that convert to local file names are kept; any other URI is left out of the list.
    if (gchar* file = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(file);
      g_free(file);
    }
  }
  g_strfreev(uris);
  // The callback runs only when at least one dropped item became a local path.
  if (!paths.empty()) target->options->on_drag_drop(target->label, std::move(paths));
}

}  // namespace

WindowGtk::WindowGtk(EventLoopGtk& loop, WebKitWebContext* web_context,
                     const context::WindowSpec& spec, const WindowIcon* icon,
                     const WebViewOptions& options)
    : loop_(loop),
      label_(spec.label),
      options_(options),
      web_context_(web_context),
      devtools_enabled_(spec.devtools.value_or(false)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_window_spec(GTK_WINDOW(window_), spec, icon);
  WebKitUserContentManager* manager = content_manager(options_);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                       "user-content-manager", manager, nullptr));
  // The view took its own reference to the manager when it was made, so the constructor's
  // reference is dropped here.
  g_object_unref(manager);
  apply_webview_spec(view_, spec);
  trust_extra_root(view_, options_.extra_root_pem);
  if (spec.drag_drop_enabled) {
    // The DropTarget lives as long as the handler, and the destroy notify deletes it.
    g_signal_connect_data(
        view_, "drag-data-received", G_CALLBACK(on_drag_data), new DropTarget{label_, &options_},
        [](gpointer data, GClosure*) { delete static_cast<DropTarget*>(data); }, GConnectFlags{});
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  // Both on_destroy and the destructor remove the window from the loop again.
  loop_.add_window(this);
  webkit_web_view_load_uri(view_, spec.url.href().c_str());
  if (spec.visible) {
    gtk_widget_show_all(window_);
    if (spec.focus) gtk_window_present(GTK_WINDOW(window_));
  } else {
    // Only the view is marked visible, so showing the window later also reveals the view without a
    // call to show_all.
    gtk_widget_show(GTK_WIDGET(view_));
  }
}

WindowGtk::~WindowGtk() {
  loop_.remove_window(this);
  if (window_) {
    // Handlers that carry this object are disconnected first, so destroying the widget does not
    // run on_destroy against an object that is being torn down.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

void WindowGtk::on_destroy(GtkWidget*, void* raw) {
  auto* self = static_cast<WindowGtk*>(raw);
  // Clearing both pointers makes every query after destruction return its empty default.
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->loop_.remove_window(self);
  // The callback and the label are copied to locals because the callback may delete this object,
  // after which its members can no longer be read.
  auto destroyed = self->options_.on_window_destroyed;
  auto label = self->label_;
  if (destroyed) destroyed(label);  // may delete self
}

std::string WindowGtk::title() const {
  const char* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return title ? title : "";
}

bool WindowGtk::is_maximized() const {
  return window_ && gtk_window_is_maximized(GTK_WINDOW(window_));
}
bool WindowGtk::is_visible() const {
  return window_ && gtk_widget_get_visible(window_);
}
bool WindowGtk::is_focused() const {
  return window_ && gtk_window_is_active(GTK_WINDOW(window_));
}
bool WindowGtk::is_decorated() const {
  return window_ && gtk_window_get_decorated(GTK_WINDOW(window_));
}
bool WindowGtk::is_resizable() const {
  return window_ && gtk_window_get_resizable(GTK_WINDOW(window_));
}

double WindowGtk::scale_factor() const {
  // GTK's scale factor is a whole number; without a window the factor is 1.
  return window_ ? gtk_widget_get_scale_factor(window_) : 1.0;
}

PhysicalSize WindowGtk::inner_size() const {
  if (!window_) return {};
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  auto scale = scale_factor();
  // The logical size times the scale, truncated: 800 by 600 at scale 2 gives 1600 by 1200.
  return {static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
}

PhysicalSize WindowGtk::outer_size() const {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(window_) : nullptr;
  // Before the window is realized there is no GdkWindow and so no frame, and the inner size stands
  // in.
  if (!gdk) return inner_size();
  GdkRectangle frame{};
  // The frame extents include the decorations around the client area.
  gdk_window_get_frame_extents(gdk, &frame);
  auto scale = scale_factor();
  return {static_cast<std::uint32_t>(frame.width * scale),
          static_cast<std::uint32_t>(frame.height * scale)};
}

PhysicalPosition WindowGtk::inner_position() const {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk) return {};
  int x = 0, y = 0;
  // The origin of the client area in root-window coordinates, without the frame.
  gdk_window_get_origin(gdk, &x, &y);
  auto scale = scale_factor();
  return {static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
}

PhysicalPosition WindowGtk::outer_position() const {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  auto scale = scale_factor();
  return {static_cast<std::int32_t>(frame.x * scale), static_cast<std::int32_t>(frame.y * scale)};
}

std::string WindowGtk::theme() const {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  if (settings) {
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &name, nullptr);
  }
  // The theme counts as dark through either the preference flag or a theme name that ends in
  // -dark, such as Adwaita-dark.
  bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark"));
  // g_object_get returns a newly allocated copy of the string, which is freed here.
  g_free(name);
  return dark ? "dark" : "light";
}

void WindowGtk::toggle_maximize() {
  if (!window_) return;
  if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

PhysicalSize WindowGtk::webview_size() const {
  if (!view_) return {};
  auto scale = scale_factor();
  return {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(GTK_WIDGET(view_)) * scale),
          static_cast<std::uint32_t>(gtk_widget_get_allocated_height(GTK_WIDGET(view_)) * scale)};
}

PhysicalPosition WindowGtk::webview_position() const {
  if (!view_ || !window_) return {};
  int x = 0, y = 0;
  // The view's top-left corner, translated into the window's coordinates.
  gtk_widget_translate_coordinates(GTK_WIDGET(view_), window_, 0, 0, &x, &y);
  auto scale = scale_factor();
  return {static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
}

// Only a configuration that enables developer tools lets the page open them.
void WindowGtk::toggle_devtools() {
  if (!view_ || !devtools_enabled_) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  // The inspector has a web view only while it is open, so its presence decides between closing
  // and showing it.
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

std::string WindowGtk::webview_uri() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : "";
}

void WindowGtk::evaluate_script(const std::string& script) {
  if (!view_) return;
  // The length is passed explicitly and no callback is given, so the script's result is never
  // reported.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quillmar::platform::gtk
