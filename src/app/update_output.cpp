#include "app/update_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmar::app {

Result<void> StandardOutput::print_line(std::string_view line) {
  std::string text{line};
  text += '\n';
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written >= 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    // No standard output at all, as in a start from the desktop: the line is dropped.
    if (errno == EBADF) return {};
    return fail("Io", "failed printing to stdout: " + std::string{std::strerror(errno)});
  }
  return {};
}

std::string progress_line(std::uint64_t received, std::optional<std::uint64_t> total) {
  std::string line = "已下载 " + std::to_string(received) + " / ";
  line += total ? "Some(" + std::to_string(*total) + ")" : std::string{"None"};
  return line;
}

}  // namespace quillmar::app
