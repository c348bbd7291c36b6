#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/launcher.h"

namespace quillmar::platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Runs in the forked children, so only async-signal-safe calls from here on.
[[noreturn]] void start_grandchild(const char* file, char* const* argv, int report_fd) {
  pid_t grandchild = ::fork();
  if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
  ::setsid();
  ::execvp(file, argv);
  int error = errno;
  (void)!::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

Result<void> DetachedLauncher::launch(const std::string& file,
                                      std::span<const std::string> arguments) {
  std::vector<std::string> storage{file};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(ErrorKind::io, std::strerror(errno));
  Fd read_end{fds[0]};
  Fd write_end{fds[1]};

  // Two forks: the installer is adopted by init, so nobody has to reap it.
  pid_t child = ::fork();
  if (child < 0) return fail(ErrorKind::io, std::strerror(errno));
  if (child == 0) start_grandchild(file.c_str(), argv.data(), write_end.get());
  write_end.reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes on a successful exec; otherwise it carries the exec's errno.
  int exec_error = 0;
  ssize_t n;
  do {
    n = ::read(read_end.get(), &exec_error, sizeof exec_error);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof exec_error)) {
    return fail(ErrorKind::io, "could not start " + file + ": " + std::strerror(exec_error));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return fail(ErrorKind::io, "could not start " + file);
  }
  return {};
}

}  // namespace quillmar::platform
