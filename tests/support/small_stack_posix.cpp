#include <pthread.h>

#include <stdexcept>

#include "support/small_stack.h"

namespace quillmar::testing {

void run_on_small_stack(std::size_t bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, bytes) != 0) {
    throw std::runtime_error("no thread attributes");
  }
  pthread_t thread;
  auto start = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  int started = pthread_create(&thread, &attributes, start, &work);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("no thread");
  pthread_join(thread, nullptr);
}

}  // namespace quillmar::testing
