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

// Splits `pattern` into tokens; `what` names the pattern kind in the error ("wildcard pattern").
Result<std::vector<GlobToken>> tokenize_glob(std::string_view pattern, std::string_view what);

// Matches the whole of `text`. Characters are UTF-8 code points; a byte that is not valid UTF-8
// counts as one character.
bool match_glob(const std::vector<GlobToken>& tokens, std::string_view text, const GlobRules& rules);

}  // namespace quillmar::base::glob_detail
