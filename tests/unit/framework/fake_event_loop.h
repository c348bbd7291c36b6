/*
 * Event loop for unit tests that runs work inline on the calling thread and cannot create windows.
 * run calls on_ready at once and returns 0, and post executes its task before returning. Every
 * thread counts as the main thread, and exit requests are declined.
 */
#pragma once

#include "platform/event_loop.h"

namespace quillmar::testing {

// A loop with no display: tasks run at once, windows cannot be made.
class FakeEventLoop final : public platform::EventLoop {
 public:
  int run(std::function<void()> on_ready) override {
    on_ready();
    return 0;
  }
  void post(std::function<void()> task) override { task(); }
  bool is_main_thread() const override { return true; }
  bool request_exit(int) override { return false; }
  Result<std::unique_ptr<platform::Window>> create_window(
      const context::WindowSpec&, const platform::WindowIcon*,
      const platform::WebViewOptions&) override {
    return fail(ErrorKind::window, "no display in tests");
  }
};

// Has the factory form that the tests pass to Builder::event_loop.
inline Result<std::unique_ptr<platform::EventLoop>> make_fake_loop() {
  return std::unique_ptr<platform::EventLoop>(std::make_unique<FakeEventLoop>());
}

}  // namespace quillmar::testing
