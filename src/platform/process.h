#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace quillmar::platform {

// The program's command line, its own path first.
std::vector<std::string> process_arguments();

// Starts the running program's executable again with `arguments` (argv[0] included) and
// does not wait for it.
Result<void> start_program_again(const std::vector<std::string>& arguments);

}  // namespace quillmar::platform
