#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::base::url_detail {

// Parses the host of a URL and returns its serialization: a lowered ASCII domain, a dotted IPv4
// address, a bracketed IPv6 address, or (for non-special schemes) an opaque host.
Result<std::string> parse_host(std::string_view input, bool special);

}  // namespace quillmar::base::url_detail
