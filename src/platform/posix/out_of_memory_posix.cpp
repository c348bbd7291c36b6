/*
 * Reports a failed allocation of `size` bytes on standard error with a raw write, then aborts the
 * process.
 */
#include <unistd.h>

#include <cstdlib>

#include "platform/out_of_memory.h"

namespace quillmar::platform {

void report_out_of_memory(std::size_t size) noexcept {
  char line[64];
  const std::size_t length = out_of_memory_line(size, line);
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, length);
  std::abort();
}

}  // namespace quillmar::platform
