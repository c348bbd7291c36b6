#pragma once

#include <source_location>
#include <string_view>

namespace quillmar::app {

// A start-up step that had to succeed failed: print the report and end the process with 101,
// without the clean-up before exit.
[[noreturn]] void exit_after_start_failure(
    std::string_view message, std::source_location where = std::source_location::current());

// Makes a fatal stop that no thread owner catches (one on the main thread) end the process with
// 101 after its report, as a failed start does.
void exit_on_uncaught_fatal_stop();

// Installs the handler that ends the process at once when memory runs out.
void install_out_of_memory_handler();

}  // namespace quillmar::app
