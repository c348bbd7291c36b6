#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmar::base::glob_detail {

struct CharRange {
  char32_t first;
  char32_t last;
};

// One element of a shell-style pattern: a run of literal text, "?", "*", or a "[...]" set.
struct GlobToken {
  enum class Kind { literal, any_char, any_run, set };
  Kind kind = Kind::literal;
  std::string literal;
  std::vector<CharRange> ranges;
  bool negated = false;
};

struct GlobRules {
  bool ascii_case_insensitive = false;
  bool literal_leading_dot = false;  // a wildcard may not consume a "." that starts the text
};

// Splits `pattern` into tokens. The error message is the reason alone ("unterminated character
// set at offset 4"), offsets counted from `base_offset`; callers add which pattern failed.
Result<std::vector<GlobToken>> tokenize_glob(std::string_view pattern, std::size_t base_offset = 0);

// Matches the whole of `text`. Characters are UTF-8 code points; a byte that is not valid UTF-8
// counts as one character.
bool match_glob(const std::vector<GlobToken>& tokens, std::string_view text,
                const GlobRules& rules);

}  // namespace quillmar::base::glob_detail
