/*
 * Protects the process's standard descriptors at start-up and writes to standard output. Any of
 * 0–2 that is closed gets /dev/null. A write loops until every byte is written, and a missing
 * stdout counts as success.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/standard_streams.h"

namespace quillmar::platform {
namespace {

Result<void> io_failure(const char* what) {
  return fail(ErrorKind::io, std::string{what} + ": " + std::strerror(errno));
}

// F_GETFD fails with EBADF only for a descriptor that is not open.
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
    // open returns the lowest free descriptor, so when this one is the lowest closed slot,
    // /dev/null already sits there and no dup2 is needed. For example, with 0 closed, open returns
    // 0.
    if (null_device == descriptor) continue;
    int moved = ::dup2(null_device, descriptor);
    ::close(null_device);
    if (moved == -1) return io_failure("cannot put /dev/null on a closed standard stream");
  }
  return {};
}

Result<void> write_standard_output(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written >= 0) {
      // A partial write removes only the bytes written, and the loop sends the rest.
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    // EBADF means there is no standard output, so the text is dropped.
    if (errno == EBADF) return {};
    return io_failure("failed printing to stdout");
  }
  return {};
}

}  // namespace quillmar::platform
