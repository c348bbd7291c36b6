/*
 * Runs and inspects processes through Linux interfaces. The arguments are read from
 * /proc/self/cmdline, a process is ended with SIGKILL, and the running program is started again
 * from the executable that /proc/self/exe links to, with posix_spawn and the current environment.
 * Arguments pass through as raw bytes, and argument_text turns one of them into valid UTF-8 only
 * when it is displayed.
 */
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/utf8.h"
#include "platform/process.h"

extern char** environ;

namespace quillmar::platform {

std::string argument_text(std::string_view argument) {
  return base::to_valid_utf8(argument);
}

std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all;
  char buffer[4096];
  // The loop reads until EOF, so a command line longer than the 4096-byte buffer is still read in
  // full.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    all.append(buffer, static_cast<std::size_t>(file.gcount()));
  }
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Each argument ends with a NUL, so "a\0b\0" gives {"a", "b"}. The final NUL does not add an
  // empty argument, because start then equals the size.
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

Result<void> end_process(int pid) {
  if (pid <= 0) return fail(ErrorKind::io, "invalid process id: " + std::to_string(pid));
  // ESRCH means the process is already gone, which is not treated as a failure.
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) {
    return fail(ErrorKind::io,
                "cannot end process " + std::to_string(pid) + ": " + std::strerror(errno));
  }
  return {};
}

Result<void> start_program_again(const std::vector<std::string>& arguments) {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(ErrorKind::io, "cannot find the program's executable: " + error.message());
  std::vector<char*> argv;
  // The pointers point into `arguments`, which outlives the posix_spawn call.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // With no arguments, the executable's path is used as argv[0].
  if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // The child is neither waited for nor tracked; only a failure to spawn is reported.
  int status = posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
  if (status != 0) {
    return fail(ErrorKind::io, std::string{"cannot start the program: "} + std::strerror(status));
  }
  return {};
}

}  // namespace quillmar::platform
