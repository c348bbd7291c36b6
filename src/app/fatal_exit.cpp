#include "app/fatal_exit.h"

#include <cstdlib>

#include "base/fatal.h"

namespace quillmar::app {

void exit_after_start_failure(std::string_view place, std::string_view message) {
  base::print_fatal_report(place, message);
  std::_Exit(101);
}

}  // namespace quillmar::app
