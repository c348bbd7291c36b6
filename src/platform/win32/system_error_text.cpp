#include "platform/win32/system_error_text.h"

#include <cstdio>

#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {

std::string system_error_text(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
  if (buffer != nullptr) LocalFree(buffer);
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
