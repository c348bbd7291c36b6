#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "context/application_context.h"
#include "framework/plugin_set.h"
#include "framework/state_store.h"
#include "framework/worker_pool.h"
#include "platform/event_loop.h"

namespace quillmar::framework {

// What the running application is made of; shared through ApplicationHandle. The window list
// and the event loop are touched on the main thread only.
class ApplicationCore {
 public:
  ApplicationCore(context::ApplicationContext context, PluginSet plugins,
                  std::unique_ptr<platform::EventLoop> loop);

  const context::ApplicationContext& context() const { return context_; }
  const PluginSet& plugins() const { return plugins_; }
  PluginSet& plugins_for_build() { return plugins_; }
  void attach_loop(std::unique_ptr<platform::EventLoop> loop) { loop_ = std::move(loop); }
  StateStore& states() { return states_; }
  platform::EventLoop* loop() const { return loop_.get(); }
  WorkerPool& workers();

  std::vector<std::unique_ptr<platform::Window>>& windows() { return windows_; }

  // Runs the plugins' exit handlers, once per process.
  void cleanup_before_exit(ApplicationHandle& handle);

 private:
  context::ApplicationContext context_;
  PluginSet plugins_;
  StateStore states_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::vector<std::unique_ptr<platform::Window>> windows_;
  std::once_flag workers_once_;
  std::unique_ptr<WorkerPool> workers_;
  std::once_flag cleanup_once_;
};

// Ends the process after a requested exit: the clean-up, then the code; the restart code
// starts the program again and ends with 0.
[[noreturn]] void finish_exit(ApplicationHandle& handle, int code);

}  // namespace quillmar::framework
