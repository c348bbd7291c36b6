/*
 * Checks the fs facility's metadata and folder commands against the local file system. This covers
 * stat and lstat fields compared with the system's own stat, exists and size over trees, mkdir
 * with and without recursive, read_dir entries including a name that is not UTF-8, and remove and
 * rename with their error texts. Two tests walk deep trees under limits, a small stack and a low
 * open-file limit, so the walk can neither recurse once per level nor hold a descriptor per level.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "support/result_matchers.h"
#include "support/small_stack.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;

using MetadataTest = FsFixture;
using FoldersTest = FsFixture;

TEST_F(MetadataTest, StatAndLstat) {
  write_file(home.home() / "file.txt", "12345");
  stdfs::create_symlink(home.home() / "file.txt", home.home() / "link");
  auto info = json_of("stat", {{"path", home_path("file.txt")}});
  // stat must answer exactly these 18 members; the size check after the loop rules out extras.
  const std::vector<std::string> members = {
      "isFile",   "isDirectory",    "isSymlink", "size",  "mtime", "atime", "birthtime",
      "readonly", "fileAttributes", "dev",       "ino",   "mode",  "nlink", "uid",
      "gid",      "rdev",           "blksize",   "blocks"};
  for (const auto& name : members) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(info.contains(name));
  }
  EXPECT_EQ(info.size(), members.size());
  EXPECT_EQ(info["isFile"], true);
  EXPECT_EQ(info["isDirectory"], false);
  EXPECT_EQ(info["size"], 5);
  EXPECT_EQ(info["readonly"], false);
  EXPECT_EQ(info["fileAttributes"], nullptr);
  EXPECT_EQ(info["nlink"], 1);
  struct stat raw {};
  ::stat((home.home() / "file.txt").c_str(), &raw);
  EXPECT_EQ(info["ino"], raw.st_ino);
  EXPECT_EQ(info["mode"], raw.st_mode);
  // mtime is in milliseconds: seconds × 1000 plus nanoseconds / 1,000,000. For example, 12 s and
  // 345,678,901 ns gives 12345.
  EXPECT_EQ(info["mtime"], raw.st_mtim.tv_sec * 1000 + raw.st_mtim.tv_nsec / 1000000);

  // stat follows the link to the file, so isSymlink is false; lstat reports the link itself.
  EXPECT_EQ(json_of("stat", {{"path", home_path("link")}})["isSymlink"], false);
  auto link = json_of("lstat", {{"path", home_path("link")}});
  EXPECT_EQ(link["isSymlink"], true);
  EXPECT_EQ(link["isFile"], false);
  EXPECT_EQ(json_of("stat", {{"path", home.home().string()}})["isDirectory"], true);

  ::chmod((home.home() / "file.txt").c_str(), 0444);
  EXPECT_EQ(json_of("stat", {{"path", home_path("file.txt")}})["readonly"], true);
  EXPECT_EQ(error_of("stat", {{"path", home_path("none")}}),
            "failed to get metadata at path: " + home_path("none") +
                " with error: No such file or directory");
}

TEST_F(MetadataTest, ExistsAndSize) {
  stdfs::create_directories(home.home() / "tree/sub");
  write_file(home.home() / "tree/a", "aaa");
  write_file(home.home() / "tree/sub/b", "bbbbb");
  stdfs::create_symlink("/etc/passwd", home.home() / "tree/sub/outside-link");
  EXPECT_EQ(json_of("exists", {{"path", home_path("tree/a")}}), true);
  EXPECT_EQ(json_of("exists", {{"path", home_path("tree/nothing")}}), false);
  // A path below a regular file answers false rather than an error.
  EXPECT_EQ(json_of("exists", {{"path", home_path("tree/a/under-a-file")}}), false);
  EXPECT_EQ(json_of("size", {{"path", home_path("tree/a")}}), 3);
  // Files at every depth; the link is not followed out of the folder.
  EXPECT_EQ(json_of("size", {{"path", home_path("tree")}}), 8);
  EXPECT_EQ(error_of("size", {{"path", home_path("none")}}),
            "failed to get metadata at path: " + home_path("none") +
                " with error: No such file or directory");
}

TEST_F(FoldersTest, MkdirAndReadDir) {
  json_of("mkdir", {{"path", home_path("one")}});
  EXPECT_TRUE(stdfs::is_directory(home.home() / "one"));
  EXPECT_EQ(error_of("mkdir", {{"path", home_path("one")}}),
            "failed to create directory at path: " + home_path("one") + " with error: File exists");
  // Without recursive, a missing parent is an error.
  EXPECT_EQ(error_of("mkdir", {{"path", home_path("a/b/c")}}),
            "failed to create directory at path: " + home_path("a/b/c") +
                " with error: No such file or directory");
  json_of("mkdir",
          {{"path", home_path("a/b/c")}, {"options", {{"recursive", true}, {"mode", 0700}}}});
  EXPECT_TRUE(stdfs::is_directory(home.home() / "a/b/c"));
  // The mode also applies to the parents made on the way, here a/b: 0700 is read, write and
  // execute for the owner only.
  EXPECT_EQ(stdfs::status(home.home() / "a/b").permissions(), stdfs::perms::owner_all);
  // A recursive mkdir on a folder that already exists succeeds.
  json_of("mkdir", {{"path", home_path("a/b/c")}, {"options", {{"recursive", true}}}});
  // $APPDATA does not exist yet: the app creates it, as the default grant intends.
  json_of("mkdir",
          {{"path", "com.quillmar.app"}, {"options", {{"baseDir", 4}, {"recursive", true}}}});
  // baseDir 4 is resolved as $APPDATA, which the check expects under home/.local/share, since HOME
  // lies in the temp root.
  EXPECT_TRUE(stdfs::is_directory(home.home() / ".local/share/com.quillmar.app"));

  write_file(home.home() / "a/file.txt", "f");
  write_file(home.home() / "a/.hidden", "h");
  stdfs::create_symlink(home.home() / "a/b", home.home() / "a/link");
  // Entries come in name order. A link is reported as a link, not as the folder it points to.
  auto entries = json_of("read_dir", {{"path", home_path("a")}});
  nlohmann::json expected = nlohmann::json::array({
      {{"name", ".hidden"}, {"isDirectory", false}, {"isFile", true}, {"isSymlink", false}},
      {{"name", "b"}, {"isDirectory", true}, {"isFile", false}, {"isSymlink", false}},
      {{"name", "file.txt"}, {"isDirectory", false}, {"isFile", true}, {"isSymlink", false}},
      {{"name", "link"}, {"isDirectory", false}, {"isFile", false}, {"isSymlink", true}},
  });
  EXPECT_EQ(entries, expected);

  // The name holds a byte that is not valid UTF-8. The answer replaces it with U+FFFD (EF BF BD),
  // so dumping the JSON does not throw.
  write_file(home.home() / "a/b/bad\xff name", "x");
  auto odd = json_of("read_dir", {{"path", home_path("a/b")}});
  // Two entries: the folder c made earlier and the odd file, which sorts first.
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_EQ(odd[0]["name"], "bad\xEF\xBF\xBD name");
  EXPECT_NO_THROW((void)odd.dump());
  EXPECT_EQ(error_of("read_dir", {{"path", home_path("a/file.txt")}}),
            "failed to read directory at path: " + home_path("a/file.txt") +
                " with error: Not a directory");
}

// Each missing parent is made through the gate; a path names as many as a page likes, more than
// a recursion would fit on this stack (the gate's own work on so long a path fits).
TEST_F(FoldersTest, MkdirMakesManyMissingParentsOnASmallStack) {
  // 401 levels of "m", each a missing parent, made within a 64 KiB stack.
  std::string path = home_path("m");
  for (int level = 0; level < 400; ++level) path += "/m";
  quillmar::testing::run_on_small_stack(64 * 1024, [&] {
    json_of("mkdir", {{"path", path}, {"options", {{"recursive", true}}}});
  });
  EXPECT_TRUE(stdfs::is_directory(path));
}

// A tree deeper than the process may open descriptors: a walk holding a folder open for every
// level would fail with "Too many open files".
TEST_F(FoldersTest, DeepTreeWalkedWithinTheDescriptorLimit) {
  const stdfs::path top = home.home() / "deep";
  // 2000 levels with a file in each, so 2000 files, far beyond the 200 descriptors allowed next.
  std::uint64_t files = make_folder_chain(top, 2000, 1);
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  struct rlimit few = old_limit;
  // Only the soft limit is lowered, so the old limits can be set back.
  few.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  // Both calls run under the lowered limit, and the limit is restored before any ASSERT can end
  // the test early.
  auto size = call("size", {{"path", top.string()}});
  auto removed = call("remove", {{"path", top.string()}, {"options", {{"recursive", true}}}});
  ::setrlimit(RLIMIT_NOFILE, &old_limit);
  ASSERT_THAT(size, IsOk());
  EXPECT_EQ(std::get<nlohmann::json>(*size), files);
  ASSERT_THAT(removed, IsOk());
  EXPECT_FALSE(stdfs::exists(top));
}

TEST_F(FoldersTest, RemoveAndRename) {
  stdfs::create_directories(home.home() / "full/sub");
  write_file(home.home() / "full/sub/f", "f");
  write_file(home.home() / "single.txt", "s");
  stdfs::create_directory(home.home() / "empty");

  json_of("remove", {{"path", home_path("single.txt")}});
  EXPECT_FALSE(stdfs::exists(home.home() / "single.txt"));
  json_of("remove", {{"path", home_path("empty")}});
  EXPECT_FALSE(stdfs::exists(home.home() / "empty"));
  // A non-empty folder can be removed only with recursive.
  EXPECT_EQ(error_of("remove", {{"path", home_path("full")}}),
            "failed to remove at path: " + home_path("full") + " with error: Directory not empty");
  json_of("remove", {{"path", home_path("full")}, {"options", {{"recursive", true}}}});
  EXPECT_FALSE(stdfs::exists(home.home() / "full"));
  EXPECT_EQ(
      error_of("remove", {{"path", home_path("none")}}),
      "failed to remove at path: " + home_path("none") + " with error: No such file or directory");

  write_file(home.home() / "old.txt", "moved");
  json_of("rename", {{"oldPath", home_path("old.txt")}, {"newPath", home_path("new.txt")}});
  EXPECT_EQ(read_file(home.home() / "new.txt"), "moved");
  EXPECT_FALSE(stdfs::exists(home.home() / "old.txt"));
  // A target outside the scope is refused as forbidden, and the message names the target.
  EXPECT_EQ(error_of("rename", {{"oldPath", home_path("new.txt")},
                                {"newPath", (home.outside() / "x").string()}}),
            "forbidden path: " + (home.outside() / "x").string());
  EXPECT_EQ(error_of("rename", {{"oldPath", home_path("none")}, {"newPath", home_path("x")}}),
            "failed to rename path: " + home_path("none") + " to path: " + home_path("x") +
                " with error: No such file or directory");
  // A missing argument is reported by name.
  EXPECT_EQ(error_of("rename", {{"oldPath", home_path("new.txt")}}), "missing argument `newPath`");
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
