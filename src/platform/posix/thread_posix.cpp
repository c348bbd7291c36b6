/*
 * Runs a function on a joined pthread with a chosen stack size, and names threads both for the
 * base library's fatal reports and for the system.
 */
#include <pthread.h>

#include <cstring>
#include <string>

#include "base/fatal.h"
#include "platform/thread.h"

namespace quillmar::platform {
namespace {

// The pthread entry point. It calls the std::function that the void* points to.
void* run_body(void* raw) {
  (*static_cast<std::function<void()>*>(raw))();
  return nullptr;
}

}  // namespace

Result<void> run_on_own_thread(std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // &body points at this function's own parameter. It stays valid because the thread is joined
  // before the function returns.
  if (error == 0) error = pthread_create(&thread, &attributes, run_body, &body);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fail(ErrorKind::io,
                std::string{std::strerror(error)} + " (os error " + std::to_string(error) + ")");
  }
  // The caller blocks here until the body has finished.
  pthread_join(thread, nullptr);
  return {};
}

void name_current_thread(std::string_view name) {
  base::set_thread_name(name);
  // The system keeps 15 bytes of a name.
  std::string short_name{name.substr(0, 15)};
  pthread_setname_np(pthread_self(), short_name.c_str());
}

}  // namespace quillmar::platform
