/*
 * Checks PathPattern::compile and matches. A parameterised table covers the default options.
 * Separate tests turn on require_literal_leading_dot or case_sensitive, or check the exact
 * messages for patterns that do not compile.
 */
#include "base/path_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::base {
namespace {

struct PathCase {
  const char* name;
  const char* pattern;
  const char* path;
  bool matches;
};

class PathPatternTest : public ::testing::TestWithParam<PathCase> {};

// A failed compile prints the error's debug form, so the broken table entry is named.
TEST_P(PathPatternTest, MatchesWithDefaultOptions) {
  const auto& c = GetParam();
  SCOPED_TRACE(c.name);
  auto pattern = PathPattern::compile(c.pattern);
  ASSERT_TRUE(pattern.has_value()) << pattern.error().debug();
  EXPECT_EQ(pattern->matches(c.path), c.matches) << c.pattern << " ~ " << c.path;
}

const PathCase kCases[] = {
    {"bare folder itself", "/home/u", "/home/u", true},
    {"bare folder not its child", "/home/u", "/home/u/a", false},
    {"star: entry directly inside", "/home/u/*", "/home/u/notes.txt", true},
    {"star: not deeper", "/home/u/*", "/home/u/a/b", false},
    {"star: not the folder itself", "/home/u/*", "/home/u", false},
    {"star: folder with trailing slash", "/home/u/*", "/home/u/", true},
    {"double star: direct child", "/home/u/**", "/home/u/a", true},
    {"double star: any depth", "/home/u/**", "/home/u/a/b/c/d.txt", true},
    {"double star: not the folder itself", "/home/u/**", "/home/u", false},
    {"double star: not a sibling", "/home/u/**", "/home/uv/a", false},
    {"double star in the middle, zero components", "/a/**/b", "/a/b", true},
    {"double star in the middle, several", "/a/**/b", "/a/x/y/b", true},
    {"double star in the middle, wrong end", "/a/**/b", "/a/x/c", false},
    {"leading dot matched by star", "/home/u/*", "/home/u/.bashrc", true},
    {"leading dot matched by double star", "/home/u/**", "/home/u/.config/app/x", true},
    {"leading dot matched by question mark", "/home/u/?git", "/home/u/.git", true},
    {"ASCII case ignored", "/home/u/**", "/HOME/U/Docs/a.TXT", true},
    {"ASCII case ignored in sets", "/d/[a-c]*", "/d/Beta", true},
    {"non-ASCII case kept", "/home/\xc3\xa9/*", "/home/\xc3\x89/x", false},
    {"backslash separates", "C:\\Users\\u\\**", "c:/users/u/AppData/x", true},
    {"mixed separators", "/home/u/*", "\\home\\u\\a", true},
    {"star stays in its component", "/home/*", "/home/u/a", false},
    {"outside the folder", "/home/u/**", "/etc/passwd", false},
    {"prefix is not a folder", "/home/u/**", "/home/u2/a", false},
    {"parent step never matches", "/home/u/**", "/home/u/../../etc/passwd", false},
    {"parent step through star", "/home/u/*", "/home/u/..", false},
    {"current-folder step never matches", "/home/u/*", "/home/u/./a", false},
    {"dotted names are names", "/home/u/*", "/home/u/...", true},
    {"windows parent step", "C:\\u\\**", "C:\\u\\..\\Windows", false},
};
INSTANTIATE_TEST_SUITE_P(Scopes, PathPatternTest, ::testing::ValuesIn(kCases));

// With this option on, wildcards no longer match a leading dot at any depth; only a dot written in
// the pattern does.
TEST(PathPattern, LiteralLeadingDotWhenRequired) {
  PathMatchOptions options;
  options.require_literal_leading_dot = true;
  auto star = PathPattern::compile("/home/u/*", options);
  auto recursive = PathPattern::compile("/home/u/**", options);
  auto literal = PathPattern::compile("/home/u/.*", options);
  ASSERT_TRUE(star && recursive && literal);
  EXPECT_FALSE(star->matches("/home/u/.bashrc"));
  EXPECT_TRUE(star->matches("/home/u/bashrc"));
  EXPECT_FALSE(recursive->matches("/home/u/.config/x"));
  EXPECT_TRUE(recursive->matches("/home/u/config/x"));
  EXPECT_TRUE(literal->matches("/home/u/.bashrc"));
}

// Case folding is off, so a path that differs only in ASCII case fails.
TEST(PathPattern, CaseSensitiveWhenAsked) {
  PathMatchOptions options;
  options.case_sensitive = true;
  auto pattern = PathPattern::compile("/home/u/*", options);
  ASSERT_TRUE(pattern.has_value());
  EXPECT_TRUE(pattern->matches("/home/u/a"));
  EXPECT_FALSE(pattern->matches("/HOME/u/a"));
}

TEST(PathPattern, RefusesBadPatterns) {
  struct ErrorCase {
    const char* pattern;
    const char* message;
  };
  // "**" joined to other characters in a component is refused instead of being read as two stars.
  // A set's offset is that of its opening bracket: in "/home/[ab" it is index 6, counting from 0.
  const ErrorCase cases[] = {
      {"/home/**x", "invalid path pattern \"/home/**x\": \"**\" must be a whole path component"},
      {"/home/a**/b",
       "invalid path pattern \"/home/a**/b\": \"**\" must be a whole path component"},
      {"/home/[ab", "invalid path pattern \"/home/[ab\": unterminated character set at offset 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto pattern = PathPattern::compile(c.pattern);
    ASSERT_FALSE(pattern.has_value());
    EXPECT_EQ(pattern.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quillmar::base
