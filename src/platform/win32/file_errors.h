#pragma once

// How a failed Windows file call becomes a FileError: the code from the Win32 error or NTSTATUS,
// the text the system's sentence for it.

// clang-format off
#include "platform/win32/windows_api.h"
#include <winternl.h>
// clang-format on

#include <expected>

#include "platform/file_system.h"

namespace quillmar::platform::win32 {

FileError error_of(DWORD error);
std::unexpected<FileError> last_error();
std::unexpected<FileError> status_error(NTSTATUS status);

}  // namespace quillmar::platform::win32
