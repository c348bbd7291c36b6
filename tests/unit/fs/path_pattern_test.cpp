#include "plugins/fs/path_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmar::plugins::fs {
namespace {

struct PatternCase {
  const char* name;
  const char* folder;
  const char* rest;
  const char* path;
  bool literal_dot;
  bool matches;
};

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
      {"ascii case ignored", "/home/u", "/**", "/HOME/U/Docs/A.TXT", false, true},
      {"non-ascii case kept", "/home/ü", "", "/home/Ü", false, false},
      {"backslash separates", "/home/u", "/*", "\\home\\u\\a", false, true},
      {"backslash in pattern", "", "/home/u\\*", "/home/u/a", false, true},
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
    auto pattern = PathPattern::compile(c.folder, c.rest, PatternOptions{c.literal_dot});
    EXPECT_EQ(pattern.matches(c.path), c.matches);
  }
}

TEST(PathPatternTest, LiteralPatterns) {
  auto file = PathPattern::literal("/drop/a*.txt", false, {});
  EXPECT_TRUE(file.matches("/drop/A*.txt"));
  EXPECT_FALSE(file.matches("/drop/ab.txt"));
  EXPECT_FALSE(file.matches("/drop/a*.txt/x"));
  auto folder = PathPattern::literal("/drop/dir", true, {});
  EXPECT_TRUE(folder.matches("/drop/dir"));
  EXPECT_TRUE(folder.matches("/drop/dir/sub/.hidden"));
  EXPECT_FALSE(folder.matches("/drop/dirt"));
}

}  // namespace
}  // namespace quillmar::plugins::fs
