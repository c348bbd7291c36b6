#include <windows.h>

#include "platform/webview_runtime.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"

namespace quillmar::platform {

// The loader reads this variable when it is given no browser folder of its own.
Result<void> use_fixed_webview_runtime(const std::filesystem::path& folder) {
  constexpr const char* kVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
  if (!SetEnvironmentVariableW(win32::to_utf16(kVariable).c_str(), folder.c_str())) {
    return fail(ErrorKind::io, std::string{"failed to set environment variable `"} + kVariable +
                                   "` to `" + win32::to_utf8(folder.wstring()) + "`: system " +
                                   win32::error_number(GetLastError()));
  }
  return {};
}

}  // namespace quillmar::platform
