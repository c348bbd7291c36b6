// The environment as Windows keeps it, in UTF-16: the C run-time's getenv gives the ANSI code
// page's form, where a letter outside the code page, or a lone surrogate, arrives as "?".
#include "platform/environment.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {

std::optional<std::string> process_environment(const char* name) {
  std::wstring wide_name = win32::to_utf16(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string{};
    }
    // Too small a buffer gives the size needed, its terminator counted.
    if (length < value.size()) {
      value.resize(length);
      return win32::to_utf8_keeping_surrogates(value);
    }
    value.resize(length);
  }
}

}  // namespace quillmar::platform
