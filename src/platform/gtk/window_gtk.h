/*
 * Declares the GTK form of Window: one toplevel GtkWindow that holds one WebKitWebView. Both are
 * built in the constructor, and queries are answered from the live widgets until GTK destroys
 * them.
 */
#pragma once

#include <string>

#include "platform/event_loop.h"
#include "platform/window.h"

// These opaque declarations let callers include this header without the GTK and WebKit headers.
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quillmar::platform::gtk {

class EventLoopGtk;

// A GtkWindow holding one WebKitWebView, made from a WindowSpec.
class WindowGtk final : public Window {
 public:
  WindowGtk(EventLoopGtk& loop, WebKitWebContext* web_context, const context::WindowSpec& spec,
            const WindowIcon* icon, const WebViewOptions& options);
  ~WindowGtk() override;

  const std::string& label() const override { return label_; }
  // The window and its web view share one label.
  const std::string& webview_label() const override { return label_; }

  std::string title() const override;
  bool is_maximized() const override;
  bool is_visible() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  double scale_factor() const override;
  std::string theme() const override;
  void toggle_maximize() override;

  PhysicalSize webview_size() const override;
  PhysicalPosition webview_position() const override;
  void toggle_devtools() override;
  std::string webview_uri() const override;
  void evaluate_script(const std::string& script) override;

  // Null once GTK has destroyed the window.
  WebKitWebView* view() const { return view_; }
  const WebViewOptions& options() const { return options_; }

  // Reads one bridge request from this web view and hands it to the framework.
  void receive_bridge_request(WebKitURISchemeRequest* request);

 private:
  // Connected to the window's destroy signal, with this object as the data.
  static void on_destroy(GtkWidget* widget, void* self);

  EventLoopGtk& loop_;
  std::string label_;
  // The window keeps its own copy of the options, and drop handlers hold a pointer into this
  // member.
  WebViewOptions options_;
  // Both window_ and view_ become null after the destroy signal, and every method checks them
  // before use.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  // Fixed at construction from the spec; toggle_devtools does nothing while it is false.
  bool devtools_enabled_ = false;
};

}  // namespace quillmar::platform::gtk
