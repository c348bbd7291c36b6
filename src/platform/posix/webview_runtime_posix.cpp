/*
 * Sets the web engine's browser-folder variable for this process and locates resources next to the
 * running executable.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/event_loop.h"
#include "platform/webview_runtime.h"

namespace quillmar::platform {

Result<void> use_fixed_webview_runtime(const std::filesystem::path& folder) {
  constexpr const char* kVariable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
  // The final argument 1 overwrites any value that is already set.
  if (::setenv(kVariable, folder.c_str(), 1) != 0) {
    return fail(ErrorKind::io, std::string{"failed to set environment variable `"} + kVariable +
                                   "` to `" + folder.string() + "`: " + std::strerror(errno));
  }
  return {};
}

// The resource folder is the folder of the executable that /proc/self/exe links to, or nullopt
// when the link cannot be read.
std::optional<std::filesystem::path> resource_folder() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return exe.parent_path();
}

}  // namespace quillmar::platform
