#include "platform/out_of_memory.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {

void report_out_of_memory(std::size_t size) noexcept {
  char line[64];
  const std::size_t length = out_of_memory_line(size, line);
  DWORD written = 0;
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    WriteFile(error, line, static_cast<DWORD>(length), &written, nullptr);
  }
  // The fail-fast service (interrupt 0x29) with code 7, fatal application exit: no handler
  // runs and nothing is cleaned up. mingw's headers declare no __fastfail.
  asm volatile("int $0x29" : : "c"(7) : "memory");
  __builtin_unreachable();
}

}  // namespace quillmar::platform
