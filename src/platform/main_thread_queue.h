#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "base/error.h"

namespace quillmar::platform {

// Hands work to the thread that runs the window event loop. Once the loop has ended, post()
// refuses new work and work still queued is dropped unrun, so whoever waits on it learns at once.
class MainThreadQueue {
 public:
  virtual ~MainThreadQueue() = default;
  virtual bool post(std::function<void()> task) = 0;
  // Called by the event loop as it ends.
  virtual void close() = 0;
};

// Starts `start(std::promise<T>)` on the main thread, which keeps the promise later (when the
// user has answered), and blocks the calling thread until then. Fails at once when the loop has
// ended or ends before it ran.
template <class T, class Start>
Result<T> start_and_wait(MainThreadQueue& queue, Start start) {
  auto answer = std::make_shared<std::promise<T>>();
  auto future = answer->get_future();
  bool posted =
      queue.post([start = std::move(start), answer]() mutable { start(std::move(*answer)); });
  try {
    if (posted) return future.get();
  } catch (const std::future_error&) {
  }
  return fail(ErrorKind::event_loop, "the event loop has ended; nothing can be shown");
}

// The queue of the GTK main loop.
std::shared_ptr<MainThreadQueue> make_main_thread_queue();

}  // namespace quillmar::platform
