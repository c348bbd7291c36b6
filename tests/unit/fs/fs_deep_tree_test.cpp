// A page can build a tree as deep as it likes with mkdir and rename (a short chain, renamed into
// the bottom of the next one, over and over). Walking it must end in an answer, never in a
// stack overflow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/small_stack.h"
#include "support/symbolic_link.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;

// A walk that recursed once per level needed ~300 bytes a level: this deep a tree takes more than
// twice the stack it is walked on here. On Windows such an overflow ends the process; under Wine
// it ends only the thread, and the test then fails on the tree left behind. (Not deeper, for
// Wine: there an open below a folder takes longer the deeper the folder lies, and at 3,000
// levels the walk failed with "Invalid handle", where Windows opens below the handle whatever
// lies above it.)
constexpr int kDepth = 500;
constexpr std::size_t kStack = 64 * 1024;

using DeepTreeTest = FsFixture;

TEST_F(DeepTreeTest, SizedAndRemovedOnASmallStack) {
  const stdfs::path top = home.home() / "deep";
  std::uint64_t files = make_folder_chain(top, kDepth, 100);
  // A link high up, which the walk meets again on its way back up: removed, never followed.
  stdfs::path link_at = top;
  for (int level = 0; level < 50; ++level) link_at /= "d";
  write_file(home.outside() / "kept.txt", "kept");
  bool linked = quillmar::testing::make_symbolic_link(home.outside(), link_at / "out");
  if (!linked) {
    ASSERT_TRUE(quillmar::testing::running_under_wine()) << "no link could be made";
  }

  quillmar::testing::run_on_small_stack(kStack, [&] {
    EXPECT_EQ(json_of("size", {{"path", top.string()}}), files);
    json_of("remove", {{"path", top.string()}, {"options", {{"recursive", true}}}});
  });
  EXPECT_FALSE(stdfs::exists(top));
  EXPECT_EQ(read_file(home.outside() / "kept.txt"), "kept");
}

// A side folder at every level: the walk comes back to each level, however far below it went,
// and still finds what is left there.
TEST_F(DeepTreeTest, EveryBranchOfADeepTreeIsWalked) {
  const stdfs::path top = home.home() / "branches";
  std::uint64_t files = make_folder_chain(top, 300, 7, true);
  EXPECT_EQ(json_of("size", {{"path", top.string()}}), files);
  json_of("remove", {{"path", top.string()}, {"options", {{"recursive", true}}}});
  EXPECT_FALSE(stdfs::exists(top));
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
