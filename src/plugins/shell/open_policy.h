#pragma once

#include <string_view>

namespace quillmar::plugins::shell {

// Whether "open" may hand the address to the user's default application: only web, mail and
// telephone links, each with at least one word character after its scheme.
bool is_openable_address(std::string_view address);

}  // namespace quillmar::plugins::shell
