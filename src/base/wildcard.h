#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/glob.h"

namespace quillmar::base {

// A compiled shell-style pattern matched against a whole text, case-sensitively: "?" is one
// character, "*" any run, "[...]" one character of a set ("a-z" ranges; "[!...]" outside it; a
// "]" right after "[" or "[!" belongs to the set); every other character matches itself.
class WildcardPattern {
 public:
  static Result<WildcardPattern> compile(std::string_view text);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<glob_detail::GlobToken> tokens_;
  bool literal_only_ = false;
};

}  // namespace quillmar::base
