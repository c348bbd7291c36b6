#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/event_loop.h"
#include "platform/main_thread_queue.h"

namespace quillmar::platform::win32 {

class WindowWin32;

// The Win32 message loop of the thread that made it, which create_event_loop() initialised
// OLE on; the loop uninitialises it.
class EventLoopWin32 final : public EventLoop {
 public:
  EventLoopWin32();
  ~EventLoopWin32() override;

  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> task) override;
  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  bool request_exit(int code) override;
  Result<std::unique_ptr<Window>> create_window(const context::WindowSpec& spec,
                                                const WindowIcon* icon,
                                                const WebViewOptions& options) override;

 private:
  Result<void> wait_for_engine(const WindowWin32& window);

  std::thread::id main_thread_;
  // Never closed: work posted to the loop runs for as long as the loop does.
  std::shared_ptr<MainThreadQueue> tasks_ = make_main_thread_queue();
  std::atomic<bool> running_{false};
  std::vector<std::string> labels_;
};

}  // namespace quillmar::platform::win32
