#pragma once

#include <string_view>

namespace quillmar::app {

// A start-up step that had to succeed failed: print the report and end the process with 101,
// without the clean-up before exit.
[[noreturn]] void exit_after_start_failure(std::string_view place, std::string_view message);

// Installs the handler that ends the process at once when memory runs out.
void install_out_of_memory_handler();

}  // namespace quillmar::app
