#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmar::plugins::updater {

// The size a "Content-Length" value announces: an optional "+" and decimal digits that fit in
// 64 bits, nothing trimmed; any other value announces nothing.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace quillmar::plugins::updater
