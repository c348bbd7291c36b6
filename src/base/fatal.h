#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::base {

// Thrown by a fatal stop after its report is printed; whoever runs the thread or task catches it
// and ends that thread or task (or the process) as the caller requires.
class FatalStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exit code of a process that ends on a fatal stop or a failed start.
inline constexpr int kFatalExitCode = 101;

// Prints "thread '<name>' stopped at <file>:<line>:<column>:" and, on the next line,
// "<step> returned an error: <error.debug()>" to standard error and throws FatalStop. The place
// is that of the call; the build strips the source root from its file name.
[[noreturn]] void fatal_stop(std::string_view step, const Error& error,
                             std::source_location where = std::source_location::current());

// Prints the report alone, for callers that end the process themselves.
void print_fatal_report(std::string_view message,
                        std::source_location where = std::source_location::current());

// The same report for a failure without an Error value.
[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location where = std::source_location::current());

// Names the calling thread for fatal reports; platform::name_current_thread also names it for
// the system.
void set_thread_name(std::string_view name);

}  // namespace quillmar::base
