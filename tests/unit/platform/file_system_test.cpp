/*
 * Tests the platform Directory and file handles, which act by name relative to an open folder
 * handle and refuse links and names with separators. Helpers open folders through UTF-8 path text
 * and turn failures into test failures that still return an empty value, so a test runs on. Cases
 * cover the real path a handle reports after rename and removal, link refusal, and creating,
 * sizing, seeking and listing files. They also cover moves between folders, private temporary
 * folders and UTF-8 round trips. Steps Wine cannot reproduce end early when running_under_wine()
 * says so.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/path_text.h"
#include "support/read_file.h"
#include "support/symbolic_link.h"
#include "support/temp_dir.h"
#include "support/write_file.h"

namespace quillmar::platform {
namespace {

namespace stdfs = std::filesystem;
using quillmar::testing::make_symbolic_link;
using quillmar::testing::read_file;
using quillmar::testing::running_under_wine;
using quillmar::testing::TempDir;

// Windows is told apart from Linux by whether the native rules let a backslash separate.
bool windows() {
  return native_path_rules().backslash_separates;
}

// Gives the handle's real path, or an empty path after recording a failure, so the comparison
// fails instead of dereferencing an error.
stdfs::path real_path_of(const Directory& folder) {
  auto path = folder.real_path();
  if (!path) ADD_FAILURE() << path.error().text;
  return path ? path_from_utf8(*path) : stdfs::path{};
}

// A view over the text's own bytes with no copy, valid only while that text lives.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// On failure, records the path and error and returns a default Directory so the test can continue.
Directory open_folder(const stdfs::path& path) {
  auto folder = Directory::open(utf8_from_path(path));
  if (!folder) ADD_FAILURE() << path << ": " << folder.error().text;
  return folder ? std::move(*folder) : Directory{};
}

// The path is read from the open handle, not from the name used to open it, so opening through a
// link still reports the canonical target.
TEST(FileSystemTest, RealPathComesFromTheHandle) {
  TempDir root;
  stdfs::create_directories(root / "real/inner");
  // Wine 8 makes no links; there the folder is reached by its own name.
  const bool linked = make_symbolic_link(root / "real", root / "link");
  EXPECT_TRUE(linked || running_under_wine());
  Directory folder = open_folder(root / (linked ? "link" : "real") / "inner");
  EXPECT_EQ(real_path_of(folder), stdfs::canonical(root / "real/inner"));
  // Wine 8 keeps reporting the name a folder had when it was opened: what follows holds on
  // Linux and Windows only.
  if (running_under_wine()) return;
  // Renaming the folder's names afterwards moves what the handle reports with it.
  stdfs::rename(root / "real", root / "moved");
  EXPECT_EQ(real_path_of(folder), stdfs::canonical(root / "moved/inner"));
  stdfs::remove_all(root / "moved");
  // Once the folder is removed, the same handle reports not_found rather than a stale name.
  EXPECT_EQ(folder.real_path().error().code, FileErrorCode::not_found);
}

TEST(FileSystemTest, NamesAreNeverFollowed) {
  TempDir root;
  stdfs::create_directory(root / "dir");
  quillmar::testing::write_file(root / "target.txt", "outside");
  Directory dir = open_folder(root / "dir");
  // An empty name, a name with a separator and a parent step are refused with the same text before
  // any lookup.
  for (const char* bad : {"", "a/b", "../target.txt"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dir.status_of(bad).error().text, "invalid file name");
  }
  // Wine 8 makes no links (CreateSymbolicLinkW answers success and makes nothing).
  if (!make_symbolic_link(root / "target.txt", root / "dir/file-link")) {
    ASSERT_TRUE(running_under_wine()) << "no symbolic link could be made";
    return;
  }
  // A link to the temp root itself, which open_directory must refuse rather than enter.
  ASSERT_TRUE(make_symbolic_link(root.path(), root / "dir/dir-link"));

  // Truncating write: had the link been followed, the target's content would be lost, which the
  // later read rules out.
  OpenMode write{.read = false, .write = true, .truncate = true};
  EXPECT_EQ(dir.open_file("file-link", {}).error().code, FileErrorCode::symbolic_link);
  EXPECT_EQ(dir.open_file("file-link", write).error().code, FileErrorCode::symbolic_link);
  EXPECT_EQ(dir.open_directory("dir-link").error().code, FileErrorCode::symbolic_link);
  EXPECT_EQ(read_file(root / "target.txt"), "outside");
  // status_of and read_link describe the link itself, and removing it leaves the target untouched.
  EXPECT_EQ(dir.status_of("file-link")->kind, EntryKind::symbolic_link);
  EXPECT_EQ(dir.read_link("file-link").value(), (root / "target.txt").string());
  ASSERT_TRUE(dir.remove_file("file-link"));
  EXPECT_EQ(read_file(root / "target.txt"), "outside");
}

TEST(FileSystemTest, FilesAndFolders) {
  TempDir root;
  Directory dir = open_folder(root.path());
  // Creation with create_new and mode 0600; eleven bytes are written, then cut to five.
  OpenMode create_new{
      .read = false, .write = true, .creation = Creation::create_new, .permissions = 0600};
  auto file = dir.open_file("a.txt", create_new);
  ASSERT_TRUE(file) << file.error().text;
  ASSERT_TRUE(file->write_all(bytes("hello world")));
  ASSERT_TRUE(file->truncate(5));
  ASSERT_TRUE(file->sync());
  EXPECT_EQ(file->status()->size, 5u);
  // Windows keeps no mode bits.
  ASSERT_EQ(file->status()->posix.has_value(), !windows());
  if (!windows()) {
    EXPECT_EQ(file->status()->posix->mode & 0777, 0600u);
  }
  ASSERT_TRUE(file->close());
  EXPECT_EQ(read_file(root / "a.txt"), "hello");
  // create_new on an existing name fails with already_exists rather than opening it.
  EXPECT_EQ(dir.open_file("a.txt", create_new).error().code, FileErrorCode::already_exists);
  auto none = dir.open_file("none", {});
  EXPECT_EQ(none.error().code, FileErrorCode::not_found);
  // On Windows the text comes from file_error for the code; elsewhere it is the system's message
  // for a missing entry.
  EXPECT_EQ(none.error().text,
            windows() ? file_error(FileErrorCode::not_found).text : "No such file or directory");

  auto reading = dir.open_file("a.txt", {});
  ASSERT_TRUE(reading);
  std::uint8_t buffer[3];
  // Two bytes back from the end of the five-byte file is offset 3; a three-byte read then gets the
  // 2 remaining bytes, and the next read gets 0.
  EXPECT_EQ(reading->seek(-2, SeekOrigin::end).value(), 3u);
  EXPECT_EQ(reading->read(buffer).value(), 2u);
  EXPECT_EQ(reading->read(buffer).value(), 0u);

  ASSERT_TRUE(dir.make_directory("sub", 0755));
  EXPECT_EQ(dir.make_directory("sub", 0755).error().code, FileErrorCode::already_exists);
  quillmar::testing::write_file(root / "sub/x", "x");
  EXPECT_EQ(dir.remove_directory("sub").error().code, FileErrorCode::not_empty);
  // Listing order is not given, so entries are sorted by name; only a.txt and sub appear.
  auto entries = dir.entries().value();
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].kind, EntryKind::file);
  EXPECT_EQ(entries[1].kind, EntryKind::directory);

  Directory sub = dir.open_directory("sub").value();
  // With Replace::refused an existing target stops the move and keeps its content; with allowed
  // the source replaces it and leaves its old name.
  EXPECT_EQ(dir.move_entry("a.txt", sub, "x", Directory::Replace::refused).error().code,
            FileErrorCode::already_exists);
  EXPECT_EQ(read_file(root / "sub/x"), "x");
  ASSERT_TRUE(dir.move_entry("a.txt", sub, "x", Directory::Replace::allowed));
  EXPECT_EQ(read_file(root / "sub/x"), "hello");
  EXPECT_FALSE(stdfs::exists(root / "a.txt"));
}

// Two folders made from the same prefix get distinct names inside the canonical parent, and a
// missing parent gives not_found.
TEST(FileSystemTest, PrivateDirectories) {
  TempDir root;
  auto a = make_private_directory(utf8_from_path(root.path()), "Quillmar Ai-1.0.2-updater-");
  auto b = make_private_directory(utf8_from_path(root.path()), "Quillmar Ai-1.0.2-updater-");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(path_from_utf8(*a).parent_path(), stdfs::canonical(root.path()));
  // Windows keeps no mode bits: there the folder's access list admits its owner alone.
  if (!windows()) {
    EXPECT_EQ(stdfs::status(*a).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
  }
  EXPECT_EQ(make_private_directory(utf8_from_path(root / "absent"), "x-").error().code,
            FileErrorCode::not_found);
}

TEST(PathTextTest, RoundTripsUtf8) {
  // Non-ASCII bytes and a space must survive the round trip and split into the same file name.
  const std::string text = "/tmp/\xe6\x96\x87\xe4\xbb\xb6 a";
  EXPECT_EQ(utf8_from_path(path_from_utf8(text)), text);
  EXPECT_EQ(path_from_utf8(text).filename(), path_from_utf8("\xe6\x96\x87\xe4\xbb\xb6 a"));
}

}  // namespace
}  // namespace quillmar::platform
