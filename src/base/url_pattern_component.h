#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmar::base::url_pattern_detail {

// Turns a fixed part of a component pattern into the form a parsed URL has ("APP" -> "app").
using Canonicalizer = std::function<Result<std::string>(std::string_view)>;

// One compiled component of a URL pattern: fixed text with "*" wildcards between (each "*" any
// run of characters). Named groups, regular expressions, "{...}" groups and modifiers are
// refused at compile time.
class PatternComponent {
 public:
  static Result<PatternComponent> compile(std::string_view name, std::string_view pattern,
                                          const Canonicalizer& canonicalize);

  bool matches(std::string_view value) const;
  bool matches_everything() const {
    return wild_ && pieces_.size() == 2 && pieces_[0].empty() && pieces_[1].empty();
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  // pieces_[0] * pieces_[1] * ... * pieces_[n-1]; without any "*" there is one piece.
  std::vector<std::string> pieces_;
  bool wild_ = false;
};

}  // namespace quillmar::base::url_pattern_detail
