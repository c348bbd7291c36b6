#include "app/fatal_exit.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/fatal.h"

namespace quillmar::app {

void exit_after_start_failure(std::string_view place, std::string_view message) {
  std::string line = "thread '" + base::thread_name() + "' stopped at " + std::string{place} +
                     ":\n" + std::string{message} + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace quillmar::app
