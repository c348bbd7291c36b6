#include "platform/win32/module_path.h"

#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {

std::wstring running_program_path() {
  // Paths may exceed MAX_PATH; the call truncates silently and says so only by filling the buffer.
  for (DWORD capacity = MAX_PATH; capacity <= 32768 * 2; capacity *= 2) {
    std::wstring buffer(capacity, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), capacity);
    if (length == 0) return {};
    if (length < capacity) {
      buffer.resize(length);
      return buffer;
    }
  }
  return {};
}

}  // namespace quillmar::platform::win32
