#include "app/fatal_exit.h"

#include <cstdlib>
#include <exception>

#include "base/fatal.h"

namespace quillmar::app {
namespace {

[[noreturn]] void on_terminate() {
  // Nothing unwinds on the way here, so no clean-up runs after the report.
  if (auto uncaught = std::current_exception()) {
    try {
      std::rethrow_exception(uncaught);
    } catch (const base::FatalStop&) {
      std::_Exit(base::kFatalExitCode);
    } catch (...) {
    }
  }
  std::abort();
}

}  // namespace

void exit_after_start_failure(std::string_view message, std::source_location where) {
  base::print_fatal_report(message, where);
  std::_Exit(base::kFatalExitCode);
}

void exit_on_uncaught_fatal_stop() {
  std::set_terminate(on_terminate);
}

}  // namespace quillmar::app
