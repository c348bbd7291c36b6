#include "platform/win32/system_error_text.h"

#include <cstdio>

#include "platform/win32/owned_handles.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {

std::string system_error_text(std::uint32_t code) {
  LocalMemory<wchar_t> buffer;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.out()), 0, nullptr);
  std::wstring text =
      length > 0 && buffer.get() != nullptr ? std::wstring(buffer.get(), length) : L"";
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  char number[32];
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(code));
  if (text.empty()) return std::string{"system error "} + number;
  return to_utf8(text) + " (" + number + ")";
}

}  // namespace quillmar::platform::win32
