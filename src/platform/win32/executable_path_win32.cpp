/*
 * Returns the running program's path, or an io error with the system's text for the last error
 * when that path comes back empty.
 */
#include "platform/executable_path.h"
#include "platform/win32/module_path.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {

Result<std::filesystem::path> current_executable_path() {
  std::wstring path = win32::running_program_path();
  if (path.empty()) return fail(ErrorKind::io, win32::system_error_text(GetLastError()));
  return std::filesystem::path(path);
}

}  // namespace quillmar::platform
