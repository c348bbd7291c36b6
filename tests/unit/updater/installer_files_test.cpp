/*
 * Checks the updater's on-disk steps. make_update_folder creates a fresh private folder on each
 * call. extract_zip unpacks an archive into a folder, and find_installer then looks for the
 * installer at that folder's top level. write_installer stores a downloaded package under a fixed
 * name and will not overwrite a file. Each test works in its own TempDir, and refusals are
 * compared by their exact text, so any change to error wording breaks these expectations.
 */
#include "plugins/updater/installer_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/result_matchers.h"
#include "support/temp_dir.h"
#include "test_tools.h"

namespace quillmar::plugins::updater {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(UpdateFolderTest, MakesAPrivateFolderNamedAfterProductAndVersion) {
  TempDir root;
  auto a = make_update_folder(root.path(), "Quillmar Ai", "1.0.2");
  // Two calls with the same product and version must give distinct folders, so the name carries a
  // per-call suffix of exactly six characters after the fixed prefix.
  auto b = make_update_folder(root.path(), "Quillmar Ai", "1.0.2");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  const std::string name = a->filename().string();
  EXPECT_TRUE(name.starts_with("Quillmar Ai-1.0.2-updater-")) << name;
  EXPECT_EQ(name.size(), std::string{"Quillmar Ai-1.0.2-updater-"}.size() + 6);
  struct stat info {};
  ASSERT_EQ(::stat(a->c_str(), &info), 0);
  // Masking with 0777 leaves only the permission bits, which must be owner read, write and search,
  // with nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A parent folder that does not exist is not created; the call fails with the system's error
  // text wrapped as an Io error.
  auto missing = make_update_folder(root / "absent", "Quillmar Ai", "1.0.2");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().debug(), "Io(\"No such file or directory\")");
}

TEST(ZipInstallerTest, ExtractsAndFindsTheInstaller) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    // An empty installer marks a case that the pair extract_zip then find_installer must refuse,
    // with error as the expected message.
    std::string installer;  // file name found, or "" when refused
    std::string error = "";
  };
  // The extension match is case-sensitive and only the folder's top level is searched, so
  // SETUP.EXE and bin/setup.exe are not found. Entries with '..' or an absolute path are refused
  // during extraction.
  const Case cases[] = {
      {"text and exe", {{"readme.txt", "hello"}, {"setup.exe", "MZ..."}}, "setup.exe"},
      {"msi in archive", {{"Quillmar.msi", "msi"}}, "Quillmar.msi"},
      {"only upper-case EXE",
       {{"readme.txt", "hello"}, {"SETUP.EXE", "MZ"}},
       "",
       "binary for the current target not found in the archive"},
      {"installer only in a subfolder",
       {{"bin/setup.exe", "MZ"}},
       "",
       "binary for the current target not found in the archive"},
      {"entry leaving the folder",
       {{"readme.txt", "hello"}, {"../evil.exe", "MZ"}},
       "",
       "Path contains '..': ../evil.exe"},
      {"absolute entry", {{"/tmp/evil.exe", "MZ"}}, "", "Path is absolute: /tmp/evil.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    fs::create_directory(root / "folder");
    // The folder is made canonical so that comparing the found file's parent with it does not
    // depend on how the temporary root is spelled.
    const fs::path folder = fs::canonical(root / "folder");
    auto extracted = extract_zip(testing::make_zip(c.entries), folder);
    // An extraction error is passed through unchanged, so one expectation covers refusals from
    // either step.
    Result<fs::path> found =
        extracted ? find_installer(folder) : std::unexpected(extracted.error());
    if (c.installer.empty()) {
      EXPECT_THAT(found, FailsWithMessage(c.error));
    } else {
      ASSERT_THAT(found, IsOk());
      EXPECT_EQ(found->filename(), c.installer);
      EXPECT_EQ(found->parent_path(), folder);
    }
    // In every case nothing may appear beside the folder, which is where ../evil.exe would land.
    EXPECT_FALSE(fs::exists(root / "evil.exe"));
  }
}

TEST(ZipInstallerTest, UnreadableArchiveFailsWithTheReadersText) {
  TempDir root;
  auto broken = testing::bytes_of("PK\x03\x04 this is no archive");
  // Only the error kind and a non-empty message are checked, because the wording comes from the
  // archive reader.
  auto r = extract_zip(broken, root.path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::extract);
  EXPECT_FALSE(r.error().message().empty());
}

TEST(WriteInstallerTest, WritesThePackageUnderItsFixedName) {
  TempDir root;
  auto exe = write_installer(testing::bytes_of("MZ body"), root.path(), "Quillmar Ai", "1.0.2",
                             InstallerKind::executable);
  ASSERT_TRUE(exe);
  // The name is the product, the version and a fixed -installer suffix, with the extension chosen
  // by InstallerKind.
  EXPECT_EQ(exe->filename(), "Quillmar Ai-1.0.2-installer.exe");
  EXPECT_EQ(testing::read_file(*exe), "MZ body");
  auto msi = write_installer(testing::bytes_of("msi"), root.path(), "Quillmar Ai", "1.0.2",
                             InstallerKind::windows_installer);
  ASSERT_TRUE(msi);
  EXPECT_EQ(msi->filename(), "Quillmar Ai-1.0.2-installer.msi");
  // Never over a file that is already there.
  auto again = write_installer(testing::bytes_of("MZ"), root.path(), "Quillmar Ai", "1.0.2",
                               InstallerKind::executable);
  ASSERT_FALSE(again);
  // The refusal surfaces as the system's own error text wrapped in an Io error.
  EXPECT_EQ(again.error().debug(), "Io(\"File exists\")");
}

}  // namespace
}  // namespace quillmar::plugins::updater
