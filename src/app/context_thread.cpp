/*
 * Builds the application context on a separate named thread with an 8 MiB stack, waits for it, and
 * hands the context back to the caller. A fatal stop raised during the build is caught on that
 * thread and leaves the optional result empty. The calling thread sees the empty result, prints
 * one line and ends the process with the fatal exit code, skipping clean-up. If the thread cannot
 * start at all, the process ends through the start-up failure report instead.
 */
#include "app/context_thread.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/fatal_exit.h"
#include "base/fatal.h"
#include "platform/thread.h"

namespace quillmar::app {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
constexpr std::string_view kContextThreadName = "context-builder";

}  // namespace

context::ApplicationContext context_thread_body() {
  return context::build_context();
}

context::ApplicationContext build_context_on_own_thread() {
  std::optional<context::ApplicationContext> result;
  // The lambda fills result by reference, and result is read only after run_on_own_thread returns.
  auto started = platform::run_on_own_thread(kContextStackSize, [&] {
    platform::name_current_thread(kContextThreadName);
    try {
      result.emplace(context_thread_body());
    } catch (const base::FatalStop&) {
      // The report is already on standard error; the empty result tells the joiner.
    }
  });
  if (!started) {
    exit_after_start_failure("unable to create thread with 8MiB stack: " +
                             started.error().message());
  }
  if (!result) {
    std::fputs("building the application context failed\n", stderr);
    std::fflush(stderr);
    // _Exit skips destructors and atexit handlers, so nothing runs after the message.
    std::_Exit(base::kFatalExitCode);
  }
  return std::move(*result);
}

}  // namespace quillmar::app
