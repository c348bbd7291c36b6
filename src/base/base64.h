#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmar::base {

// Decodes standard base64 ("+" and "/") with its "=" fill required and canonical; anything after
// the encoded text, blanks and line breaks included, is refused.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace quillmar::base
