#include <malloc.h>
#include <windows.h>

#include <stdexcept>

#include "support/small_stack.h"

namespace quillmar::testing {
namespace {

struct SmallStackWork {
  std::size_t bytes;
  std::function<void()>* work;
};

DWORD WINAPI run_small(void* argument) {
  auto* job = static_cast<SmallStackWork*>(argument);
  // Wine reserves a thread 1 MiB at least, whatever it asks for (Windows reserves what it
  // asks): the stack beyond `bytes` is used up here first, so the work has `bytes` either way.
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  auto here = reinterpret_cast<ULONG_PTR>(&low);
  if (here - low > job->bytes) {
    auto* spent = static_cast<volatile char*>(alloca(here - low - job->bytes));
    spent[0] = 0;
  }
  (*job->work)();
  return 0;
}

}  // namespace

// A thread's stack size is only what it commits at first unless it is named the reservation;
// a smaller size alone leaves the program's default reservation to grow into.
void run_on_small_stack(std::size_t bytes, std::function<void()> work) {
  SmallStackWork job{bytes, &work};
  HANDLE thread =
      CreateThread(nullptr, bytes, run_small, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) throw std::runtime_error("no thread");
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

}  // namespace quillmar::testing
