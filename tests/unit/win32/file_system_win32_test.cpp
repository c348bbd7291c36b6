// The Windows backend of the file seam: handles opened below a folder's handle, names never
// followed, the real path read from the handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/win32/windows_api.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "support/write_file.h"

namespace quillmar::platform {
namespace {

namespace stdfs = std::filesystem;
using quillmar::testing::read_file;

// A fresh folder under the temporary folder whose name holds a blank and Chinese characters.
quillmar::testing::TempDir unicode_folder() {
  return quillmar::testing::TempDir(stdfs::temp_directory_path(), "quillmar 测试 ");
}

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Directory open_folder(const stdfs::path& path) {
  auto folder = Directory::open(utf8_from_path(path));
  if (!folder) ADD_FAILURE() << utf8_from_path(path) << ": " << folder.error().text;
  return folder ? std::move(*folder) : Directory{};
}

TEST(FileSystemWin32Test, PathsCompareAsWindowsDoes) {
  PathRules rules = native_path_rules();
  EXPECT_TRUE(rules.ascii_case_insensitive);
  EXPECT_TRUE(rules.folds_every_letter);
  EXPECT_TRUE(rules.backslash_separates);
  // Each UTF-16 unit upper-cased; a character beyond the first plane stays as it is.
  EXPECT_EQ(case_folded("Pers\xc3\xb6nlich.txt"), "PERS\xc3\x96NLICH.TXT");
  EXPECT_EQ(case_folded("\xd0\xb4\xc3\xa9ja vu*"), "\xd0\x94\xc3\x89JA VU*");
  EXPECT_EQ(case_folded("\xf0\x90\x90\xa8x"), "\xf0\x90\x90\xa8X");
}

TEST(FileSystemWin32Test, RealPathComesFromTheHandle) {
  quillmar::testing::TempDir root = unicode_folder();
  stdfs::create_directories(root / "real\\inner");
  // Either separator and any letter case reach the folder; the handle says where it is.
  Directory folder = open_folder(root / "REAL/inner");
  std::string real = utf8_from_path(stdfs::canonical(root / "real\\inner"));
  auto path = folder.real_path();
  ASSERT_TRUE(path) << path.error().text;
  EXPECT_TRUE(path->size() > 3 && (*path)[1] == ':' && (*path)[2] == '\\') << *path;
  EXPECT_EQ(stdfs::path(path_from_utf8(*path)), stdfs::path(path_from_utf8(real)));
  // On Windows the handle of a folder whose parent is renamed then reports the new name. Wine 8
  // keeps reporting the name the folder had when it was opened, so that is not checked here.
}

TEST(FileSystemWin32Test, NamesAreSingleComponents) {
  quillmar::testing::TempDir root = unicode_folder();
  quillmar::testing::write_file(root / "a.txt", "a");
  Directory dir = open_folder(root.path());
  for (const char* bad : {"", "..", "sub\\a.txt", "sub/a.txt", "a.txt:stream", "C:a.txt"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dir.status_of(bad).error().text, "invalid file name");
    EXPECT_EQ(dir.open_file(bad, {}).error().text, "invalid file name");
  }
  EXPECT_EQ(dir.status_of(".")->kind, EntryKind::directory);
}

// Names that open a device, or that Windows cannot open again, are refused before anything is
// opened or made; so is a name longer than a file system holds, whose length the system call
// would cut to 16 bits.
TEST(FileSystemWin32Test, NamesWindowsCannotHoldAreRefused) {
  quillmar::testing::TempDir root = unicode_folder();
  Directory dir = open_folder(root.path());
  OpenMode create{.read = false, .write = true, .creation = Creation::create};
  struct Case {
    std::string name;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"NUL", "invalid file name: NUL names a device"},
      {"com1", "invalid file name: com1 names a device"},
      {"LPT9.tar.gz", "invalid file name: LPT9.tar.gz names a device"},
      {"CON .txt", "invalid file name: CON .txt names a device"},
      {"COM\xc2\xb9", "invalid file name: COM\xc2\xb9 names a device"},
      {"CONOUT$", "invalid file name: CONOUT$ names a device"},
      {"x.", "invalid file name: x. ends in a dot or a blank"},
      {"x ", "invalid file name: x  ends in a dot or a blank"},
      {"...", "invalid file name: ... ends in a dot or a blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dir.open_file(c.name, create).error().text, c.error);
    EXPECT_EQ(dir.make_directory(c.name, 0777).error().text, c.error);
    EXPECT_EQ(dir.status_of(c.name).error().text, c.error);
  }
  for (const std::string& name : {std::string(256, 'n'), "a" + std::string(32768, 'n')}) {
    auto opened = dir.open_file(name, create);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().text, "");
  }
  EXPECT_TRUE(stdfs::is_empty(root.path()));
  // Names that only resemble those are names.
  for (const char* name : {"COM10", "CONSOLE", "nul-file", ".x", "x.y", "LPT"}) {
    EXPECT_TRUE(dir.open_file(name, create)) << name;
  }
  EXPECT_TRUE(dir.open_file(std::string(255, 'n'), create));
  // A fresh listing: Wine 8 keeps what a folder handle listed first.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(root.path()), stdfs::directory_iterator()), 7);

  for (const char* path : {"COM1", "AUX.json\\x", "a.\\x"}) {
    SCOPED_TRACE(path);
    auto opened = Directory::open(utf8_from_path(root / path));
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().text.starts_with("invalid path: ")) << opened.error().text;
  }
}

// A check sees the entry's own name when the system opened it under another, and an entry it
// refuses is neither truncated, removed, renamed nor replaced.
TEST(FileSystemWin32Test, NameChecksSeeTheEntrysOwnName) {
  quillmar::testing::TempDir root = unicode_folder();
  quillmar::testing::write_file(root / "Long Name Of A File.txt", "kept");
  quillmar::testing::write_file(root / "other.txt", "other");
  Directory dir = open_folder(root.path());
  std::vector<std::string> seen;
  NameCheck refuse = [&](std::string_view own) -> FileResult<void> {
    seen.emplace_back(own);
    return std::unexpected(FileError{FileErrorCode::refused, "no"});
  };
  const std::string alias = "LONG NAME OF A FILE.TXT";
  OpenMode truncate{.write = true, .truncate = true, .creation = Creation::create};
  EXPECT_EQ(dir.open_file(alias, truncate, refuse).error().code, FileErrorCode::refused);
  EXPECT_EQ(dir.status_of(alias, refuse).error().code, FileErrorCode::refused);
  EXPECT_EQ(dir.remove_file(alias, refuse).error().code, FileErrorCode::refused);
  EXPECT_EQ(dir.move_entry(alias, dir, "moved", Directory::Replace::allowed, refuse).error().code,
            FileErrorCode::refused);
  EXPECT_EQ(
      dir.move_entry("other.txt", dir, alias, Directory::Replace::allowed, {}, refuse).error().code,
      FileErrorCode::refused);
  EXPECT_EQ(read_file(root / "Long Name Of A File.txt"), "kept");
  EXPECT_EQ(read_file(root / "other.txt"), "other");
  ASSERT_EQ(seen.size(), 5u);
  for (const auto& name : seen) EXPECT_EQ(name, "Long Name Of A File.txt");
  // Under its own name, or made new, the entry needs no check.
  EXPECT_TRUE(dir.open_file("Long Name Of A File.txt", truncate, refuse));
  EXPECT_TRUE(dir.open_file("new.txt", truncate, refuse));
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(read_file(root / "Long Name Of A File.txt"), "");
}

// The cases of the shared file-system test (platform_file_system_test, built for Windows too)
// are not repeated here; these are the ones it does not hold.
TEST(FileSystemWin32Test, FilesAndFolders) {
  quillmar::testing::TempDir root = unicode_folder();
  quillmar::testing::write_file(root / "a.txt", "hello");
  Directory dir = open_folder(root.path());
  auto file = dir.open_file("A.TXT", {});
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_EQ(file->status()->kind, EntryKind::file);
  ASSERT_TRUE(file->close());

  // Appending writes at the end wherever the position was put.
  OpenMode append{.read = false, .append = true};
  auto appending = dir.open_file("a.txt", append);
  ASSERT_TRUE(appending);
  ASSERT_TRUE(appending->seek(0, SeekOrigin::start));
  ASSERT_TRUE(appending->write_all(bytes("!")));
  ASSERT_TRUE(appending->close());
  EXPECT_EQ(read_file(root / "a.txt"), "hello!");

  ASSERT_TRUE(dir.make_directory("sub", 0755));
  EXPECT_EQ(dir.open_file("sub", {}).error().code, FileErrorCode::is_a_directory);
  EXPECT_EQ(dir.open_directory("a.txt").error().code, FileErrorCode::not_a_directory);
  const auto entries = dir.entries().value();
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub"}));

  quillmar::testing::write_file(root / "sub\\x", "x");
  Directory sub = dir.open_directory("sub").value();
  ASSERT_TRUE(sub.remove_file("x"));
  EXPECT_FALSE(stdfs::exists(root / "sub\\x"));
  EXPECT_TRUE(sub.entries().value().empty());
  // Without POSIX semantics (Wine) a folder goes only once no handle holds it open.
  sub = Directory{};
  auto removed = dir.remove_directory("sub");
  ASSERT_TRUE(removed) << removed.error().text;
  EXPECT_EQ(dir.entries().value().size(), 1u);
}

TEST(FileSystemWin32Test, ReadOnlyFilesAreRemovedAsOnPosix) {
  quillmar::testing::TempDir root = unicode_folder();
  Directory dir = open_folder(root.path());
  auto file = dir.open_file(
      "r.txt", {.read = false, .write = true, .creation = Creation::create, .permissions = 0444});
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->close());
  EXPECT_TRUE(dir.status_of("r.txt")->readonly);
  auto removed = dir.remove_file("r.txt");
  EXPECT_TRUE(removed) << removed.error().text;
}

TEST(FileSystemWin32Test, PrivateDirectories) {
  quillmar::testing::TempDir root = unicode_folder();
  auto a = make_private_directory(utf8_from_path(root.path()), "Quillmar Ai-1.0.2-updater-");
  ASSERT_TRUE(a) << a.error().text;
  EXPECT_TRUE(path_from_utf8(*a).filename().wstring().starts_with(L"Quillmar Ai-1.0.2-updater-"));
  // A parent as the temporary folder is often written, with a separator at the end.
  auto c = make_private_directory(utf8_from_path(root.path()) + "\\", "x-");
  ASSERT_TRUE(c) << c.error().text;
  EXPECT_EQ(path_from_utf8(*c).parent_path(), stdfs::canonical(root.path()));
}

}  // namespace
}  // namespace quillmar::platform
