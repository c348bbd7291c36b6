#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar::base::url_detail {

// Punycode (RFC 3492) of one label, without the "xn--" prefix. Both fail on overflow; decode also
// fails on characters outside the Punycode alphabet.
std::optional<std::string> punycode_encode(std::u32string_view label);
std::optional<std::u32string> punycode_decode(std::string_view encoded);

}  // namespace quillmar::base::url_detail
