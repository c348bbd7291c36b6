/*
 * Compiles a wildcard pattern once into glob tokens and matches whole texts against them.
 */
#include "base/wildcard.h"

namespace quillmar::base {

Result<WildcardPattern> WildcardPattern::compile(std::string_view text) {
  auto tokens = glob_detail::tokenize_glob(text);
  if (!tokens) {
    return fail(ErrorKind::pattern,
                "invalid wildcard pattern " + quoted(text) + ": " + tokens.error().message());
  }
  WildcardPattern pattern;
  pattern.text_ = std::string{text};
  pattern.tokens_ = std::move(*tokens);
  // An empty pattern or a single literal token is compared directly against the pattern text,
  // skipping the glob matcher; an empty pattern matches only empty text.
  pattern.literal_only_ =
      pattern.tokens_.empty() || (pattern.tokens_.size() == 1 &&
                                  pattern.tokens_[0].kind == glob_detail::GlobToken::Kind::literal);
  return pattern;
}

bool WildcardPattern::matches(std::string_view text) const {
  if (literal_only_) return text == text_;
  return glob_detail::match_glob(tokens_, text, {});
}

}  // namespace quillmar::base
