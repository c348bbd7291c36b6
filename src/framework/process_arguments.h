#pragma once

#include <string>
#include <vector>

namespace quillmar::framework {

// The command line, read once when the application is built; managed state.
struct ProcessArguments {
  std::vector<std::string> values;
};

}  // namespace quillmar::framework
