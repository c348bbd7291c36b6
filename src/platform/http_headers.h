#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillmar::platform {

// Header fields in the order they came; names as the engine delivered them.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

}  // namespace quillmar::platform
