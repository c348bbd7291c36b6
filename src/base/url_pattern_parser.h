#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::base::url_pattern_detail {

enum class Part : std::size_t {
  protocol,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash
};
inline constexpr std::size_t kPartCount = 8;

using PatternParts = std::array<std::optional<std::string>, kPartCount>;

// Tells whether a protocol pattern text admits a special scheme; compile errors pass through.
using SpecialSchemeTest = std::function<Result<bool>(std::string_view protocol_pattern)>;

// Splits a URL Pattern constructor string ("https://host:port/path?search#hash") into its
// component pattern texts; absent components stay empty optionals.
Result<PatternParts> parse_constructor_string(std::string_view input,
                                              const SpecialSchemeTest& matches_special_scheme);

}  // namespace quillmar::base::url_pattern_detail
