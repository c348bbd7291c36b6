#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "platform/main_thread_queue.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace quillmar::platform::gtk {

class WindowGtk;

// The GTK main loop on the thread that made it, with one web context for every web view.
class EventLoopGtk final : public EventLoop {
 public:
  EventLoopGtk();
  ~EventLoopGtk() override;

  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> task) override;
  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  bool request_exit(int code) override;
  Result<std::unique_ptr<Window>> create_window(const context::WindowSpec& spec,
                                                const WindowIcon* icon,
                                                const WebViewOptions& options) override;

  // Windows register themselves so bridge requests find the web view they came from.
  void add_window(WindowGtk* window);
  void remove_window(WindowGtk* window);
  WindowGtk* window_of(WebKitWebView* view) const;

 private:
  WebKitWebContext* web_context();

  std::thread::id main_thread_;
  // Never closed: work posted to the loop runs for as long as the loop does.
  std::shared_ptr<MainThreadQueue> tasks_ = make_main_thread_queue();
  std::atomic<bool> running_{false};
  int exit_code_ = 0;
  WebKitWebContext* web_context_ = nullptr;
  std::vector<WindowGtk*> windows_;
};

}  // namespace quillmar::platform::gtk
