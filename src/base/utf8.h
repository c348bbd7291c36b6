#pragma once

#include <string>
#include <string_view>

namespace quillmar::base {

bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace quillmar::base
