#pragma once

#include <functional>
#include <memory>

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

// The queue of the GTK main loop.
std::shared_ptr<MainThreadQueue> make_main_thread_queue();

}  // namespace quillmar::platform
