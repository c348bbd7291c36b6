/*
 * Formats an HRESULT as "0x" and eight uppercase hex digits, which the sixteen-byte buffer holds.
 */
#include "platform/win32/webview2_com.h"

#include <cstdio>

namespace quillmar::platform::win32 {

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

}  // namespace quillmar::platform::win32
