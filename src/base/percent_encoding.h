#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar::base::url_detail {

// The percent-encode sets of the URL Standard, each a superset of the one before it except
// special_query, which adds only "'" to query.
enum class EncodeSet : std::uint8_t { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `text` with every byte of `set` written as "%XX" (upper-case hex).
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

// Decodes "%XX" sequences; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace quillmar::base::url_detail
