/*
 * Runs the GTK main loop for the framework and routes each request of the bridge scheme to the
 * window whose web view sent it. One web context is made on first use and shared by every window.
 * It sends each bridge request to on_bridge_scheme, which looks the sender up among the windows
 * registered with add_window and passes the request on to that window. Tasks posted from any
 * thread run through the loop's main-thread queue, and an exit request is itself such a task.
 */
#include "platform/gtk/event_loop_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "platform/gtk/window_gtk.h"

namespace quillmar::platform {

Result<std::unique_ptr<EventLoop>> create_event_loop() {
  // Without a display GTK cannot start, and no loop is made.
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail(ErrorKind::event_loop, "cannot open a display for the window event loop");
  }
  return std::unique_ptr<EventLoop>(std::make_unique<gtk::EventLoopGtk>());
}

// The custom scheme every web view of the loop's web context hands to the host.
std::string_view bridge_base_address() {
  // Must agree with kBridgeScheme below, which the web context registers.
  return "quillmar-ipc://localhost/";
}

}  // namespace quillmar::platform

namespace quillmar::platform::gtk {
namespace {

constexpr const char* kBridgeScheme = "quillmar-ipc";

void on_bridge_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto& loop = *static_cast<EventLoopGtk*>(data);
  auto* window = loop.window_of(webkit_uri_scheme_request_get_web_view(request));
  // A web view that no registered window holds gets a permission error and never reaches a
  // handler.
  if (!window) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                        "the request does not come from a known web view");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  window->receive_bridge_request(request);
}

}  // namespace

EventLoopGtk::EventLoopGtk() : main_thread_(std::this_thread::get_id()) {}

EventLoopGtk::~EventLoopGtk() {
  if (web_context_) g_object_unref(web_context_);
}

int EventLoopGtk::run(std::function<void()> on_ready) {
  // running_ is set before on_ready is queued, so request_exit called from on_ready is accepted;
  // on_ready runs once gtk_main serves the queue.
  running_ = true;
  post(std::move(on_ready));
  gtk_main();
  running_ = false;
  return exit_code_;
}

void EventLoopGtk::post(std::function<void()> task) {
  tasks_->post(std::move(task));
}

bool EventLoopGtk::request_exit(int code) {
  if (!running_) return false;
  // The exit code is set and the loop quit on the main thread; gtk_main_quit is only called while
  // a main loop runs.
  post([this, code] {
    exit_code_ = code;
    if (gtk_main_level() > 0) gtk_main_quit();
  });
  return true;
}

WebKitWebContext* EventLoopGtk::web_context() {
  if (web_context_) return web_context_;
  web_context_ = webkit_web_context_new();
  // Pages reach the bridge with fetch(); it must count as a secure, CORS-capable origin so an
  // https page may call it and read the answer.
  webkit_web_context_register_uri_scheme(web_context_, kBridgeScheme, on_bridge_scheme, this,
                                         nullptr);
  auto* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kBridgeScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kBridgeScheme);
  return web_context_;
}

Result<std::unique_ptr<Window>> EventLoopGtk::create_window(const context::WindowSpec& spec,
                                                            const WindowIcon* icon,
                                                            const WebViewOptions& options) {
  // Labels must be unique among the registered windows.
  if (std::ranges::any_of(windows_, [&](auto* w) { return w->label() == spec.label; })) {
    return fail(ErrorKind::window, "a window labelled `" + spec.label + "` already exists");
  }
  return std::unique_ptr<Window>(
      std::make_unique<WindowGtk>(*this, web_context(), spec, icon, options));
}

void EventLoopGtk::add_window(WindowGtk* window) {
  windows_.push_back(window);
}

void EventLoopGtk::remove_window(WindowGtk* window) {
  std::erase(windows_, window);
}

// A linear search; nullptr when no registered window holds `view`.
WindowGtk* EventLoopGtk::window_of(WebKitWebView* view) const {
  auto found = std::ranges::find_if(windows_, [&](auto* w) { return w->view() == view; });
  return found == windows_.end() ? nullptr : *found;
}

}  // namespace quillmar::platform::gtk
