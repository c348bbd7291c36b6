#pragma once

#include <string_view>

#include "base/error.h"

namespace quillmar::framework {

// An argument a command cannot take. `command` and `expected` are left out of the text when empty.
struct InvalidArgs {
  std::string_view name;
  std::string_view command = {};
  std::string_view expected = {};
};

// "invalid args `NAME` for command `COMMAND`: expected EXPECTED", the text the page sees.
std::unexpected<Error> invalid_args(InvalidArgs args);

}  // namespace quillmar::framework
