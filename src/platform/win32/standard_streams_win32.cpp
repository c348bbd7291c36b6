// A windowed start has no standard handles: the run-time's streams 0 to 2 then fail every write.
// The null device in their place lets what is printed be dropped without error. The streams are
// binary, so the lines arrive as written (UTF-8, "\n"), not with "\r\n" put in.
#include <fcntl.h>
#include <io.h>

#include "platform/standard_streams.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {

Result<void> open_missing_standard_streams() {
  constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    DWORD which = kStandardHandles[descriptor];
    HANDLE present = GetStdHandle(which);
    if (present != nullptr && present != INVALID_HANDLE_VALUE) continue;
    int null_device = _open("NUL", _O_RDWR | _O_BINARY);
    if (null_device == -1) {
      return fail("Io", "cannot open NUL for a missing standard stream: " +
                            win32::system_error_text(GetLastError()));
    }
    if (null_device != descriptor) {
      int moved = _dup2(null_device, descriptor);
      _close(null_device);
      if (moved != 0) return fail("Io", "cannot put NUL in place of a missing standard stream");
    }
    // Programs started from here inherit it as their standard stream as well.
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
  }
  for (int descriptor = 0; descriptor <= 2; ++descriptor) _setmode(descriptor, _O_BINARY);
  return {};
}

}  // namespace quillmar::platform
