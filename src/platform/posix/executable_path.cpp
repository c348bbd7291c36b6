/*
 * Reads /proc/self/exe, the kernel's link to the running program, and fails with the system's
 * message when it cannot.
 */
#include "platform/executable_path.h"

#include <system_error>

namespace quillmar::platform {

Result<std::filesystem::path> current_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(ErrorKind::io, error.message());
  return path;
}

}  // namespace quillmar::platform
