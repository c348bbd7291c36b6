#include "base/wildcard.h"

#include <gtest/gtest.h>

#include "support/result_matchers.h"

namespace quillmar::base {
namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(WildcardPattern, MatchesWholeTextCaseSensitively) {
  const MatchCase cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main ", false},
      {"main", "mai", false},
      {"main", "xmain", false},
      {"main", "", false},
      {"", "", true},
      {"", "a", false},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"?", "\xc3\xa9", true},  // one character, two bytes
      {"??", "\xc3\xa9", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"ma*", "main", true},
      {"*in", "main", true},
      {"m*n", "mn", true},
      {"m*n", "main-window", false},
      {"*-*-*", "a-b-c", true},
      {"*-*-*", "a-b", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"**", "x", true},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-z]x", "qx", true},
      {"[a-z]x", "Qx", false},
      {"[!a-z]x", "Qx", true},
      {"[!a-z]x", "qx", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[!]]", "a", true},
      {"[a-]", "-", true},
      {"[\xc3\xa0-\xc3\xbf]", "\xc3\xa9", true},
      {"win[0-9]*", "win12", true},
      {"win[0-9]*", "win", false},
      {"a\\b", "a\\b", true},
      {"[*]", "*", true},
      {"[*]", "x", false},
      {"[?]", "?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.pattern} + " ~ " + c.text);
    auto pattern = WildcardPattern::compile(c.pattern);
    ASSERT_THAT(pattern, IsOk());
    EXPECT_EQ(pattern->matches(c.text), c.matches);
  }
}

TEST(WildcardPattern, KeepsItsText) {
  auto pattern = WildcardPattern::compile("ma*");
  ASSERT_TRUE(pattern.has_value());
  EXPECT_EQ(pattern->text(), "ma*");
}

TEST(WildcardPattern, RefusesBrokenSets) {
  struct ErrorCase {
    const char* pattern;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"[abc", "invalid wildcard pattern \"[abc\": unterminated character set at offset 0"},
      {"main[", "invalid wildcard pattern \"main[\": unterminated character set at offset 4"},
      {"[!]", "invalid wildcard pattern \"[!]\": unterminated character set at offset 0"},
      {"[z-a]", "invalid wildcard pattern \"[z-a]\": reversed range in character set at offset 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto pattern = WildcardPattern::compile(c.pattern);
    EXPECT_THAT(pattern, FailsWith(ErrorKind::pattern, c.message));
  }
}

}  // namespace
}  // namespace quillmar::base
