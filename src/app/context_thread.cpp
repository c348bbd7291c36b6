#include "app/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/fatal_exit.h"
#include "base/fatal.h"

namespace quillmar::app {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
constexpr std::string_view kContextThreadName = "context-builder";

struct ThreadResult {
  std::optional<context::ApplicationContext> context;
};

void* context_thread_main(void* raw) {
  auto& result = *static_cast<ThreadResult*>(raw);
  base::set_thread_name(kContextThreadName);
  try {
    result.context.emplace(context_thread_body());
  } catch (const base::FatalStop&) {
    // The report is already on standard error; the empty result tells the joiner.
  }
  return nullptr;
}

}  // namespace

context::ApplicationContext context_thread_body() {
  return context::build_context();
}

context::ApplicationContext build_context_on_own_thread() {
  ThreadResult result;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, context_thread_main, &result);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    exit_after_start_failure(
        "unable to create thread with 8MiB stack: " + std::string{std::strerror(error)} +
        " (os error " + std::to_string(error) + ")");
  }
  pthread_join(thread, nullptr);
  if (!result.context) {
    std::fputs("building the application context failed\n", stderr);
    std::fflush(stderr);
    std::_Exit(base::kFatalExitCode);
  }
  return std::move(*result.context);
}

}  // namespace quillmar::app
