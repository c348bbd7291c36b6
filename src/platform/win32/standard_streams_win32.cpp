// A windowed start has no standard handles: the run-time's streams 0 to 2 then fail every write.
// The null device in their place lets what is printed be dropped without error. The streams are
// binary, so the lines arrive as written (UTF-8, "\n"), not with "\r\n" put in.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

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
      return fail(ErrorKind::io, "cannot open NUL for a missing standard stream: " +
                                     win32::system_error_text(GetLastError()));
    }
    if (null_device != descriptor) {
      int moved = _dup2(null_device, descriptor);
      _close(null_device);
      if (moved != 0) {
        return fail(ErrorKind::io, "cannot put NUL in place of a missing standard stream");
      }
    }
    // Programs started from here inherit it as their standard stream as well.
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
  }
  for (int descriptor = 0; descriptor <= 2; ++descriptor) _setmode(descriptor, _O_BINARY);
  return {};
}

Result<void> write_standard_output(std::string_view text) {
  while (!text.empty()) {
    // The run-time's write takes at most UINT_MAX bytes at once.
    auto chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), UINT_MAX));
    int written = _write(1, text.data(), chunk);
    if (written >= 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EBADF) return {};
    return fail(ErrorKind::io, std::string{"failed printing to stdout: "} + std::strerror(errno));
  }
  return {};
}

}  // namespace quillmar::platform
