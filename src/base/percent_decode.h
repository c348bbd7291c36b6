#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar::base {

// Decodes every "%XX"; nothing when a "%" is not followed by two hex digits. For texts that
// must be well-formed (command keys, header values), unlike URL parsing which keeps such a "%".
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace quillmar::base
