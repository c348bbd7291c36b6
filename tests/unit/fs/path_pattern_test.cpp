/*
 * Checks PathPattern, which joins a folder taken literally with a glob rest and tests absolute
 * paths against it under a platform's PathRules. Each table case compiles a pattern from its
 * folder, rest and options, then compares matches() with the expected answer. One table varies the
 * rules (case folding, backslash as separator). The other varies the glob forms and the
 * literal-dot option under Linux rules. A last test covers literal(), which takes a whole path as
 * one file or as a folder with everything below it.
 */
#include "plugins/fs/path_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmar::plugins::fs {
namespace {

// Linux rules: names compare byte for byte and only '/' separates, so a backslash stays inside a
// name.
constexpr platform::PathRules kLinux{.ascii_case_insensitive = false, .backslash_separates = false};
// Windows rules: ASCII letters compare without case and a backslash separates like '/'.
constexpr platform::PathRules kWindows{.ascii_case_insensitive = true, .backslash_separates = true};

// One row of the glob table: folder and rest go to compile, literal_dot goes into PatternOptions,
// and matches is what matches(path) must return.
struct PatternCase {
  const char* name;
  const char* folder;
  const char* rest;
  const char* path;
  bool literal_dot;
  bool matches;
};

// One row of the rules table; the literal-dot option is off for every row.
struct RulesCase {
  const char* name;
  platform::PathRules rules;
  const char* folder;
  const char* rest;
  const char* path;
  bool matches;
};

TEST(PathPatternTest, TheFileSystemsNameRules) {
  const std::vector<RulesCase> cases = {
      {"linux: case differs", kLinux, "/home/user", "", "/home/USER", false},
      {"linux: case differs below", kLinux, "/home/user", "/**", "/home/User/a", false},
      {"linux: case differs in the name", kLinux, "/home/u", "/*", "/home/u/A.TXT", true},
      {"linux: backslash is part of a name", kLinux, "/home/user", "/**", "/home/user\\x", false},
      {"linux: backslash name inside", kLinux, "/home/user", "/*", "/home/user/a\\b", true},
      {"linux: backslash path", kLinux, "/home/u", "/*", "\\home\\u\\a", false},
      {"linux: backslash in pattern", kLinux, "", "/home/u\\*", "/home/u/a", false},
      {"windows: ascii case ignored", kWindows, "/home/u", "/**", "/HOME/U/Docs/A.TXT", true},
      {"ascii folding: non-ascii case kept", kWindows, "/home/\xc3\xbc", "", "/home/\xc3\x9c",
       false},
      {"windows: backslash separates", kWindows, "/home/u", "/*", "\\home\\u\\a", true},
      {"windows: backslash in pattern", kWindows, "", "/home/u\\*", "/home/u/a", true},
      {"windows: drive path", kWindows, "C:\\Users\\u", "/**", "c:/users/U/x", true},
      {"windows: other drive", kWindows, "C:\\Users\\u", "/**", "D:\\Users\\u\\x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // PatternOptions' first field is the literal-dot switch, off here so only the rules vary.
    auto pattern = PathPattern::compile(c.folder, c.rest, PatternOptions{false, c.rules});
    EXPECT_EQ(pattern.matches(c.path), c.matches);
  }
}

// An empty rest admits the folder alone, with or without a trailing separator. '*' covers one name
// and never the folder, while '**' covers any depth including zero. With literal_dot on, neither
// '*' nor '**' matches a name starting with a dot unless the pattern spells the dot. The folder
// ends at a separator, so '/home/u' does not cover '/home/user'. Its '..' and '.' steps are
// resolved, and a relative path never matches.
TEST(PathPatternTest, Matching) {
  const std::vector<PatternCase> cases = {
      {"bare folder admits itself", "/home/u", "", "/home/u", false, true},
      {"bare folder, trailing separator", "/home/u", "", "/home/u/", false, true},
      {"bare folder admits nothing inside", "/home/u", "", "/home/u/a", false, false},
      {"star admits a direct entry", "/home/u", "/*", "/home/u/a.txt", false, true},
      {"star admits no deeper entry", "/home/u", "/*", "/home/u/a/b", false, false},
      {"star admits not the folder", "/home/u", "/*", "/home/u", false, false},
      {"double star at depth", "/home/u", "/**", "/home/u/a/b/c/d.txt", false, true},
      {"double star admits the folder", "/home/u", "/**", "/home/u", false, true},
      {"double star inside", "/home/u", "/**/x.txt", "/home/u/a/b/x.txt", false, true},
      {"double star inside, other name", "/home/u", "/**/x.txt", "/home/u/a/b/y.txt", false, false},
      {"star within a name", "/home/u", "/*.log", "/home/u/app.log", false, true},
      {"star within a name, no match", "/home/u", "/*.log", "/home/u/app.txt", false, false},
      {"dot file by default", "/home/u", "/*", "/home/u/.bashrc", false, true},
      {"dot folder deep by default", "/home/u", "/**", "/home/u/.ssh/id", false, true},
      {"literal dot required: star", "/home/u", "/*", "/home/u/.bashrc", true, false},
      {"literal dot required: double star", "/home/u", "/**", "/home/u/.ssh/id", true, false},
      {"literal dot required: spelt dot", "/home/u", "/.*", "/home/u/.bashrc", true, true},
      {"literal dot required: plain name", "/home/u", "/**", "/home/u/a/b", true, true},
      {"folder taken literally", "/home/a*", "", "/home/abc", false, false},
      {"folder taken literally, same", "/home/a*", "/*", "/home/a*/x", false, true},
      {"other folder", "/home/u", "/**", "/home/v/a", false, false},
      {"prefix of a name is not a folder", "/home/u", "/**", "/home/user/a", false, false},
      {"relative path never matches absolute", "/home/u", "/**", "home/u/a", false, false},
      {"folder dots resolved", "/home/u/../u/./", "/*", "/home/u/a", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Linux rules throughout, so case and backslash play no part in these rows.
    auto pattern = PathPattern::compile(c.folder, c.rest, PatternOptions{c.literal_dot, kLinux});
    EXPECT_EQ(pattern.matches(c.path), c.matches);
  }
}

TEST(PathPatternTest, LiteralPatterns) {
  // The '*' here is an ordinary character, and false makes the pattern a single file.
  auto file = PathPattern::literal("/drop/a*.txt", false, {false, kLinux});
  EXPECT_TRUE(file.matches("/drop/a*.txt"));
  EXPECT_FALSE(file.matches("/drop/A*.txt"));
  // Windows rules fold the case of a literal pattern too.
  EXPECT_TRUE(
      PathPattern::literal("/drop/a*.txt", false, {false, kWindows}).matches("/DROP/A*.txt"));
  EXPECT_FALSE(file.matches("/drop/ab.txt"));
  // A file pattern admits nothing below it.
  EXPECT_FALSE(file.matches("/drop/a*.txt/x"));
  // With true the pattern admits the folder and everything under it, dot names included.
  auto folder = PathPattern::literal("/drop/dir", true, {});
  EXPECT_TRUE(folder.matches("/drop/dir"));
  EXPECT_TRUE(folder.matches("/drop/dir/sub/.hidden"));
  // Sharing the folder's text as a prefix is not enough; the folder must end at a separator.
  EXPECT_FALSE(folder.matches("/drop/dirt"));
}

}  // namespace
}  // namespace quillmar::plugins::fs
