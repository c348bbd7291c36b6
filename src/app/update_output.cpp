/*
 * Writes the self-update lines to standard output and formats the download progress text.
 */
#include "app/update_output.h"

#include "platform/standard_streams.h"

namespace quillmar::app {

Result<void> StandardOutput::print_line(std::string_view line) {
  std::string text{line};
  text += '\n';
  return platform::write_standard_output(text);
}

std::string progress_line(std::uint64_t received, std::optional<std::uint64_t> total) {
  std::string line = "已下载 " + std::to_string(received) + " / ";
  // For example, received 1000 with a total of 4096 gives "已下载 1000 / Some(4096)". With no total
  // it gives "已下载 1000 / None".
  line += total ? "Some(" + std::to_string(*total) + ")" : std::string{"None"};
  return line;
}

}  // namespace quillmar::app
