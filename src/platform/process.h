#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmar::platform {

// The program's command line, its own path first.
std::vector<std::string> process_arguments();

// One of process_arguments() as text, what is not valid Unicode replaced by U+FFFD: each
// ill-formed byte on POSIX, each unpaired surrogate of the UTF-16 argument on Windows.
std::string argument_text(std::string_view argument);

// Ends the process `pid` at once (SIGKILL on POSIX, TerminateProcess on Windows). A process that
// has already ended is no error.
Result<void> end_process(int pid);

// Starts the running program's executable again with `arguments` (argv[0] included) and
// does not wait for it.
Result<void> start_program_again(const std::vector<std::string>& arguments);

}  // namespace quillmar::platform
