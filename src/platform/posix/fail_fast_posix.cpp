/*
 * Writes the text to standard error, resuming after short writes and stopping on failure, then
 * aborts without any cleanup.
 */
#include <unistd.h>

#include <cstdlib>

#include "platform/fail_fast.h"

namespace quillmar::platform {

void report_and_fail_fast(std::string_view text) noexcept {
  while (!text.empty()) {
    ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  std::abort();
}

}  // namespace quillmar::platform
