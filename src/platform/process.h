#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace quillmar::platform {

// The program's command line, its own path first.
std::vector<std::string> process_arguments();

// Ends the process `pid` at once (SIGKILL on POSIX, TerminateProcess on Windows). A process that
// has already ended is no error.
Result<void> end_process(int pid);

// Starts the running program's executable again with `arguments` (argv[0] included) and
// does not wait for it.
Result<void> start_program_again(const std::vector<std::string>& arguments);

}  // namespace quillmar::platform
