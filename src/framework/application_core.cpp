/*
 * Holds the running application's shared parts and ends the process. Once flags make the worker
 * pool on first request and run the plugins' exit handlers at most once, whichever thread asks
 * first. finish_exit runs that clean-up and then ends the process, relaunching the program first
 * for the restart code.
 */
#include "framework/application_core.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "framework/process_arguments.h"
#include "platform/process.h"

namespace quillmar::framework {

ApplicationCore::ApplicationCore(context::ApplicationContext context, PluginSet plugins,
                                 std::unique_ptr<platform::EventLoop> loop)
    : context_(std::move(context)), plugins_(std::move(plugins)), loop_(std::move(loop)) {}

WorkerPool& ApplicationCore::workers() {
  std::call_once(workers_once_, [&] {
    // Uses at least two workers, since hardware_concurrency may report 0.
    workers_ = std::make_unique<WorkerPool>(std::max(2u, std::thread::hardware_concurrency()));
  });
  return *workers_;
}

void ApplicationCore::cleanup_before_exit(ApplicationHandle& handle) {
  std::call_once(cleanup_once_, [&] {
    for (const auto& plugin : plugins_) plugin->exit(handle);
  });
}

void finish_exit(ApplicationHandle& handle, int code) {
  handle.cleanup_before_exit();
  if (code == kRestartExitCode) {
    auto arguments = handle.try_state<ProcessArguments>();
    // Uses the arguments stored as managed state at build time, or the platform's own list when
    // there are none.
    auto started = platform::start_program_again(arguments ? arguments->values
                                                           : platform::process_arguments());
    if (!started) std::fprintf(stderr, "restart failed: %s\n", started.error().debug().c_str());
    // A failed relaunch is only reported, and the old process still ends with 0.
    code = 0;
  }
  // _Exit skips stream flushing and atexit handlers, so buffered output is flushed here first.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace quillmar::framework
