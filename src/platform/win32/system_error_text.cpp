/*
 * Turns Windows error codes into message text: the system's own sentence, trimmed, with the code
 * in hexadecimal after it, or a fallback naming the code when the system has no text.
 */
#include "platform/win32/system_error_text.h"

#include <cstdio>

#include "platform/win32/owned_handles.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {
namespace {

std::string hex_code(std::uint32_t code) {
  char number[32];
  // Always eight uppercase hex digits with leading zeros: code 2 gives "0x00000002".
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(code));
  return number;
}

// The system's text for the code, trimmed of its trailing period and line break; empty when it
// has none.
std::string message_of(std::uint32_t code) {
  LocalMemory<wchar_t> buffer;
  // The system allocates the buffer and stores its address through buffer.out(); inserts stay
  // unexpanded, so a message with placeholders comes back as written.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.out()), 0, nullptr);
  std::wstring text =
      length > 0 && buffer.get() != nullptr ? std::wstring(buffer.get(), length) : L"";
  // Trailing periods, spaces and line breaks go in any order: "Access is denied.\r\n" becomes
  // "Access is denied".
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return to_utf8(text);
}

}  // namespace

std::string system_error_text(std::uint32_t code) {
  std::string text = message_of(code);
  if (text.empty()) return "system error " + hex_code(code);
  return text + " (" + hex_code(code) + ")";
}

std::string system_sentence(std::uint32_t code) {
  std::string text = message_of(code);
  if (text.empty()) return "system " + error_number(code);
  return text;
}

std::string hresult_text(std::int32_t result) {
  // The bits are read as unsigned, so a negative HRESULT prints as eight hex digits rather than
  // with a minus sign.
  return hex_code(static_cast<std::uint32_t>(result));
}

std::string error_number(std::uint32_t code) {
  return "error " + std::to_string(code);
}

}  // namespace quillmar::platform::win32
