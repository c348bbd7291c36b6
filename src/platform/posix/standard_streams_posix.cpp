#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/standard_streams.h"

namespace quillmar::platform {
namespace {

Result<void> io_failure(const char* what) {
  return fail("Io", std::string{what} + ": " + std::strerror(errno));
}

bool is_closed(int descriptor) {
  return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

Result<void> open_missing_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (!is_closed(descriptor)) continue;
    // Inherited on purpose: a started installer gets the same quiet streams.
    int null_device = ::open("/dev/null", O_RDWR);
    if (null_device == -1) return io_failure("cannot open /dev/null for a closed standard stream");
    if (null_device == descriptor) continue;
    int moved = ::dup2(null_device, descriptor);
    ::close(null_device);
    if (moved == -1) return io_failure("cannot put /dev/null on a closed standard stream");
  }
  return {};
}

}  // namespace quillmar::platform
