#include <windows.h>

#include "platform/fail_fast.h"

namespace quillmar::platform {
namespace {

// FAST_FAIL_FATAL_APP_EXIT; mingw's headers have no __fastfail, so the interrupt it compiles to.
constexpr unsigned fatal_app_exit = 7;

}  // namespace

void report_and_fail_fast(std::string_view text) noexcept {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  while (!text.empty() && error != nullptr && error != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (!WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      break;
    }
    text.remove_prefix(written);
  }
  asm volatile("int $0x29" : : "c"(fatal_app_exit) : "memory");
  __builtin_unreachable();
}

}  // namespace quillmar::platform
