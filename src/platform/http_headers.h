#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar::platform {

// Header fields in the order they came; names as the engine delivered them.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to the case of ASCII letters, whatever the locale.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b);

// The value of the first field called `name`.
std::optional<std::string_view> find_header(const HttpHeaders& headers, std::string_view name);

}  // namespace quillmar::platform
