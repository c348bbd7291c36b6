/*
 * Tests KnownFolders, which resolves each KnownFolder from an injected environment map or from the
 * process environment, reads user-dirs.dirs, and locates the running program's folder. Each
 * KnownFolders takes an identity, whose first field ends the app folders (for example
 * /h/.config/<id>), and the environment. A folder that cannot be found comes back as an error that
 * names its $VARIABLE and the reason. The last test checks the fixed mapping between "$NAME"
 * texts, base-directory numbers and folders.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/result_matchers.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::platform {
namespace {

using plugins::fs::testing::environment_of;
using plugins::fs::testing::TempHome;
using quillmar::testing::write_file;

// expected is either a path, or "error: " followed by the expected error message.
struct FolderCase {
  const char* name;
  std::map<std::string, std::string> environment;
  KnownFolder folder;
  std::string expected;  // a path, or the error text after "error: "
};

TEST(KnownFoldersTest, ResolvesFromEnvironment) {
  // An XDG variable overrides its default under HOME only when it is absolute, so "rel/config"
  // falls back to /h/.config. local_data resolves as data, log as state, and app as app_config.
  const std::vector<FolderCase> cases = {
      {"home", {{"HOME", "/h"}}, KnownFolder::home, "/h"},
      {"cache default", {{"HOME", "/h"}}, KnownFolder::cache, "/h/.cache"},
      {"cache from XDG", {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/c"}}, KnownFolder::cache, "/c"},
      {"relative XDG value ignored",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel/config"}},
       KnownFolder::config,
       "/h/.config"},
      {"data", {{"HOME", "/h"}}, KnownFolder::data, "/h/.local/share"},
      {"local data is data",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}},
       KnownFolder::local_data,
       "/d"},
      {"font", {{"HOME", "/h"}}, KnownFolder::font, "/h/.local/share/fonts"},
      {"log is state", {{"HOME", "/h"}}, KnownFolder::log, "/h/.local/state"},
      {"app config", {{"HOME", "/h"}}, KnownFolder::app_config, "/h/.config/com.quillmar.app"},
      {"app", {{"HOME", "/h"}}, KnownFolder::app, "/h/.config/com.quillmar.app"},
      {"app data",
       {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}},
       KnownFolder::app_data,
       "/d/com.quillmar.app"},
      {"app cache", {{"HOME", "/h"}}, KnownFolder::app_cache, "/h/.cache/com.quillmar.app"},
      {"app log", {{"HOME", "/h"}}, KnownFolder::app_log, "/h/.local/state/com.quillmar.app"},
      {"runtime",
       {{"HOME", "/h"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
       KnownFolder::runtime,
       "/run/user/7"},
      {"no runtime",
       {{"HOME", "/h"}},
       KnownFolder::runtime,
       "error: no $RUNTIME folder on this machine (XDG_RUNTIME_DIR is not set)"},
      {"temp default", {{"HOME", "/h"}}, KnownFolder::temp, "/tmp"},
      {"temp from TMPDIR", {{"HOME", "/h"}, {"TMPDIR", "/var/t"}}, KnownFolder::temp, "/var/t"},
      {"executable", {{"HOME", "/h"}}, KnownFolder::executable, "/usr/bin"},
      {"resource of an installed program",
       {{"HOME", "/h"}},
       KnownFolder::resource,
       "/usr/lib/quillmar"},
      {"desktop default", {{"HOME", "/h"}}, KnownFolder::desktop, "/h/Desktop"},
      {"pictures without user-dirs",
       {{"HOME", "/h"}},
       KnownFolder::picture,
       "error: no $PICTURE folder on this machine (XDG_PICTURES_DIR is not set in user-dirs.dirs)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The program path /usr/bin/quillmar makes the executable folder /usr/bin. Because that folder
    // is a bin folder, resources resolve to a lib folder beside it rather than to the program's
    // own folder.
    KnownFolders folders({"com.quillmar.app", "quillmar", "/usr/bin/quillmar"},
                         environment_of(c.environment));
    auto resolved = folders.resolve(c.folder);
    // Seven characters are "error: ", and they are cut off before the message is compared.
    if (c.expected.starts_with("error: ")) {
      EXPECT_THAT(resolved, FailsWithMessage(c.expected.substr(7)));
    } else {
      ASSERT_THAT(resolved, IsOk());
      EXPECT_EQ(resolved->string(), c.expected);
    }
  }
}

TEST(KnownFoldersTest, ReadsUserDirsFile) {
  TempHome temp;
  auto config = temp.home() / ".config";
  std::filesystem::create_directories(config);
  // The file has a comment line, $HOME expansion, an absolute path, escaped quotes and a repeated
  // key. The expected results show that the comment is skipped, \" becomes ", the later DOCUMENTS
  // line wins, and "$HOME" alone gives the home folder.
  write_file(config / "user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
             "XDG_MUSIC_DIR=\"/srv/music\"\n"
             "XDG_VIDEOS_DIR=\"$HOME/My \\\"Videos\\\"\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
             "XDG_DESKTOP_DIR=\"$HOME\"\n");
  KnownFolders folders({"com.quillmar.app", "quillmar", {}},
                       environment_of({{"HOME", temp.home().string()}}));
  const std::vector<std::pair<KnownFolder, std::filesystem::path>> expected = {
      {KnownFolder::picture, temp.home() / "Bilder"},
      {KnownFolder::audio, "/srv/music"},
      {KnownFolder::video, temp.home() / "My \"Videos\""},
      {KnownFolder::document, temp.home() / "Docs"},
      {KnownFolder::desktop, temp.home()},
  };
  for (const auto& [folder, path] : expected) {
    // folder_variable gives the folder's $NAME, which labels each failure.
    SCOPED_TRACE(std::string(folder_variable(folder)));
    auto resolved = folders.resolve(folder);
    ASSERT_THAT(resolved, IsOk());
    EXPECT_EQ(*resolved, path);
  }
  // A folder that the file does not name is an error, with no fallback under HOME.
  EXPECT_EQ(folders.resolve(KnownFolder::download).error().message(),
            "no $DOWNLOAD folder on this machine (XDG_DOWNLOAD_DIR is not set in user-dirs.dirs)");
}

// Sets an environment variable for the rest of a test, then puts the old value back.
class ScopedVariable {
 public:
  // A null value unsets the variable. name_ keeps the caller's pointer, so the name has to outlive
  // this object, as string literals do.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Restores the old value, or unsets the variable if it had none before.
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KnownFoldersTest, ReadsTheProcessEnvironment) {
  TempHome temp;
  auto config = (temp.root() / "config").string();
  ScopedVariable home("HOME", temp.home().c_str());
  ScopedVariable config_home("XDG_CONFIG_HOME", config.c_str());
  ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
  // process_environment reads the live environment, so the scoped variables above take effect, and
  // XDG_RUNTIME_DIR is absent for this test.
  KnownFolders folders({"com.quillmar.app", "quillmar", {}}, process_environment());
  EXPECT_EQ(folders.resolve(KnownFolder::home).value(), temp.home());
  EXPECT_EQ(folders.resolve(KnownFolder::app_config).value(),
            temp.root() / "config/com.quillmar.app");
  EXPECT_EQ(folders.resolve(KnownFolder::runtime).error().message(),
            "no $RUNTIME folder on this machine (XDG_RUNTIME_DIR is not set)");
}

TEST(KnownFoldersTest, ProgramFolderOfThisProcess) {
  KnownFolders folders({"com.quillmar.app", "quillmar", {}}, environment_of({{"HOME", "/h"}}));
  // The identity's program path is empty, so the folder comes from the running process. The test
  // binary fs_test must sit in it.
  auto folder = folders.resolve(KnownFolder::executable);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(std::filesystem::exists(*folder / "fs_test"));
  // Not installed under a "bin" folder, so resources sit beside the program.
  EXPECT_EQ(folders.resolve(KnownFolder::resource).value(), *folder);
}

TEST(KnownFoldersTest, VariablesAndBaseDirectoryNumbers) {
  // Lookup matches the whole name exactly and case-sensitively: "$home" and "$HOMES" find nothing.
  EXPECT_EQ(folder_from_variable("$APPLOCALDATA"), KnownFolder::app_local_data);
  EXPECT_EQ(folder_from_variable("$APP"), KnownFolder::app);
  EXPECT_EQ(folder_from_variable("$home"), std::nullopt);
  EXPECT_EQ(folder_from_variable("$HOMES"), std::nullopt);
  EXPECT_EQ(folder_variable(KnownFolder::public_share), "$PUBLIC");

  const std::vector<std::pair<long long, std::string_view>> numbers = {
      {1, "$AUDIO"},      {2, "$CACHE"},    {3, "$CONFIG"},        {4, "$DATA"},
      {5, "$LOCALDATA"},  {6, "$DOCUMENT"}, {7, "$DOWNLOAD"},      {8, "$PICTURE"},
      {9, "$PUBLIC"},     {10, "$VIDEO"},   {11, "$RESOURCE"},     {12, "$TEMP"},
      {13, "$APPCONFIG"}, {14, "$APPDATA"}, {15, "$APPLOCALDATA"}, {16, "$APPCACHE"},
      {17, "$APPLOG"},    {18, "$DESKTOP"}, {19, "$EXE"},          {20, "$FONT"},
      {21, "$HOME"},      {22, "$RUNTIME"}, {23, "$TEMPLATE"},
  };
  // Each number from 1 to 23 must map to a folder whose $NAME matches the table.
  for (const auto& [number, variable] : numbers) {
    SCOPED_TRACE(number);
    auto folder = folder_from_base_directory(number);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder_variable(*folder), variable);
  }
  // Zero, negative numbers and numbers past 23 give no folder.
  EXPECT_EQ(folder_from_base_directory(0), std::nullopt);
  EXPECT_EQ(folder_from_base_directory(24), std::nullopt);
  EXPECT_EQ(folder_from_base_directory(-1), std::nullopt);
}

}  // namespace
}  // namespace quillmar::platform
