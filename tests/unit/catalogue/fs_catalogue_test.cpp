/*
 * Checks the fs permission catalogue: command lists, scope path lists, descriptions,
 * permission-set membership, key order and prefix counts. Entries are reached through the shared
 * permission and catalogue helpers. Path lists are pulled out of each entry's scope_allow values
 * by paths. One test walks every fs permission that has a scope and checks a shared pattern, in
 * which each bare variable is followed by its glob, and then checks the total number of paths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "unit/catalogue/catalogue_test_support.h"

namespace quillmar::context {
namespace {

using testing::catalogue;
using ::testing::ElementsAre;
using testing::keys_of;
using testing::permission;
using testing::Texts;

// Shorthand for the fs catalogue, used where whole maps or sets are read.
const PermissionCatalogue& fs() {
  return catalogue("fs");
}

// Dereferences scope_allow without a check, so callers pass only entries that have one. Each scope
// value must be a map whose single key is path.
std::vector<std::string> paths(const PermissionEntry& entry) {
  std::vector<std::string> result;
  for (const auto& value : *entry.scope_allow) {
    // EXPECT rather than ASSERT, so an entry with extra keys is reported while its path is still
    // collected.
    EXPECT_EQ(value.as_map().size(), 1u);
    result.push_back(value.as_map().at("path").as_text());
  }
  return result;
}

TEST(FsCatalogue, RuleExceptionsAllowMoreButDenyOnlyTheirCommand) {
  // Allowing write_file also allows open and write. The deny counterpart below denies only
  // write_file.
  EXPECT_THAT(permission("fs", "allow-write-file").allowed_commands,
              ElementsAre("write_file", "open", "write"));
  EXPECT_EQ(permission("fs", "allow-write-file").description,
            "Enables the write_file command without any pre-configured scope.");
  EXPECT_THAT(permission("fs", "deny-write-file").denied_commands, ElementsAre("write_file"));
  EXPECT_THAT(permission("fs", "allow-read-text-file-lines").allowed_commands,
              ElementsAre("read_text_file_lines", "read_text_file_lines_next"));
  EXPECT_THAT(permission("fs", "deny-read-text-file-lines").denied_commands,
              ElementsAre("read_text_file_lines"));
  EXPECT_THAT(permission("fs", "allow-copy-file").allowed_commands, ElementsAre("copy_file"));
}

// Every group entry carries only allowed commands, with no denials and no scope.
TEST(FsCatalogue, CommandGroupsAllowTheirListsInOrder) {
  struct Case {
    const char* id;
    Texts commands;
  };
  // Compared as whole vectors, so order and duplicates matter. create-app-specific-dirs and
  // read-app-specific-dirs-recursive also list a scope-* name among their commands.
  const Case cases[] = {
      {"read-all",
       {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch",
        "unwatch"}},
      {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}},
      {"read-files",
       {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"}},
      {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}},
      {"write-all",
       {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
        "write_file", "write_text_file"}},
      {"write-files",
       {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
        "write_text_file"}},
      {"create-app-specific-dirs", {"mkdir", "scope-app-index"}},
      {"read-app-specific-dirs-recursive",
       {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "exists", "scope-app-recursive"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto& entry = permission("fs", c.id);
    EXPECT_EQ(entry.allowed_commands, c.commands);
    EXPECT_TRUE(entry.denied_commands.empty());
    EXPECT_FALSE(entry.scope_allow.has_value());
  }
  EXPECT_EQ(permission("fs", "read-all").description,
            "This enables all read related commands without any pre-configured accessible paths.");
  // The space before the final line break is part of the expected text.
  EXPECT_EQ(permission("fs", "read-app-specific-dirs-recursive").description,
            "This permission allows recursive read functionality on the application\nspecific "
            "base directories. \n");
  EXPECT_EQ(permission("fs", "create-app-specific-dirs").description,
            "This permissions allows to create the application specific directories.\n");
}

// These three entries have no commands, no scope and no platforms. Any content they have is in
// their descriptions.
TEST(FsCatalogue, EmptyAndWebviewDataPermissionsCarryNothing) {
  for (const char* id : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"}) {
    SCOPED_TRACE(id);
    const auto& entry = permission("fs", id);
    EXPECT_TRUE(entry.allowed_commands.empty());
    EXPECT_TRUE(entry.denied_commands.empty());
    EXPECT_FALSE(entry.scope_allow.has_value());
    EXPECT_FALSE(entry.platforms.has_value());
  }
  EXPECT_EQ(permission("fs", "deny-webview-data-windows").description,
            "This denies read access to the\n`$APPLOCALDATA/EBWebView` folder on windows as the "
            "webview data and configuration values are stored here.\nAllowing access can lead to "
            "sensitive information disclosure and should be well considered.");
  EXPECT_EQ(permission("fs", "deny-webview-data-linux").description,
            "This denies read access to the\n`$APPLOCALDATA` folder on linux as the webview data "
            "and configuration values are stored here.\nAllowing access can lead to sensitive "
            "information disclosure and should be well considered.");
  EXPECT_EQ(permission("fs", "scope").description,
            "An empty permission you can use to modify the global scope.");
  // deny-default is a set whose members are the two webview-data permissions, Linux first.
  EXPECT_THAT(fs().permission_sets.at("deny-default").members,
              ElementsAre("deny-webview-data-linux", "deny-webview-data-windows"));
}

TEST(FsCatalogue, ScopePermissionsListVariablesThenTheirPatterns) {
  EXPECT_THAT(paths(permission("fs", "scope-app")),
              ElementsAre("$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                          "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"));
  EXPECT_THAT(
      paths(permission("fs", "scope-app-recursive")),
      ElementsAre("$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
                  "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"));
  // Index scopes list only the bare variables, with no glob entries.
  EXPECT_THAT(paths(permission("fs", "scope-app-index")),
              ElementsAre("$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"));
  EXPECT_THAT(paths(permission("fs", "scope-home")), ElementsAre("$HOME", "$HOME/*"));
  EXPECT_THAT(paths(permission("fs", "scope-home-recursive")), ElementsAre("$HOME", "$HOME/**"));
  EXPECT_THAT(paths(permission("fs", "scope-template-index")), ElementsAre("$TEMPLATE"));

  // Running total of paths across every scope permission, checked at the end.
  std::size_t entries = 0;
  for (const auto& [id, entry] : fs().permissions) {
    // Entries with no scope_allow are command or set-style permissions, and they are not part of
    // this pattern.
    if (!entry.scope_allow) continue;
    SCOPED_TRACE(id);
    EXPECT_TRUE(entry.allowed_commands.empty() && entry.denied_commands.empty());
    auto listed = paths(entry);
    entries += listed.size();
    // No scope lists the bare `$APP` variable.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "$APP"), 0);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      bool bare = listed[i].find('/') == std::string::npos;
      bool expected_bare = id.ends_with("-index") || i % 2 == 0;
      EXPECT_EQ(bare, expected_bare) << listed[i];
      if (!bare && i > 0) {
        EXPECT_TRUE(listed[i].starts_with(listed[i - 1] + "/")) << listed[i];
      }
    }
  }
  // 145 paths across all fs scope permissions taken together.
  EXPECT_EQ(entries, 145u);
}

TEST(FsCatalogue, FamilyTextsFollowTheirPhrases) {
  struct Case {
    const char* id;
    const char* text;
  };
  // One sample per family: app folders and a variable folder, each in plain, index and recursive
  // form.
  const Case permissions[] = {
      {"scope-app",
       "This scope permits access to all files and list content of top level directories in the "
       "application folders."},
      {"scope-app-index",
       "This scope permits to list all files and folders in the application directories."},
      {"scope-app-recursive",
       "This scope permits recursive access to the complete application folders, including sub "
       "directories and files."},
      {"scope-audio",
       "This scope permits access to all files and list content of top level directories in the "
       "`$AUDIO` folder."},
      {"scope-audio-index",
       "This scope permits to list all files and folders in the `$AUDIO`folder."},
      {"scope-localdata-recursive",
       "This scope permits recursive access to the complete `$LOCALDATA` folder, including sub "
       "directories and files."},
  };
  for (const auto& c : permissions) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(permission("fs", c.id).description, c.text);
  }
  struct SetCase {
    const char* id;
    const char* text;
    Texts members;
  };
  // Each set pairs one command group with one scope permission. For example, allow-audio-meta is
  // read-meta plus scope-audio-index.
  const SetCase sets[] = {
      {"allow-audio-meta",
       "This allows non-recursive read access to metadata of the `$AUDIO` folder, including file "
       "listing and statistics.",
       {"read-meta", "scope-audio-index"}},
      {"allow-audio-meta-recursive",
       "This allows full recursive read access to metadata of the `$AUDIO` folder, including file "
       "listing and statistics.",
       {"read-meta", "scope-audio-recursive"}},
      {"allow-audio-read",
       "This allows non-recursive read access to the `$AUDIO` folder.",
       {"read-all", "scope-audio"}},
      {"allow-audio-read-recursive",
       "This allows full recursive read access to the complete `$AUDIO` folder, files and "
       "subdirectories.",
       {"read-all", "scope-audio-recursive"}},
      {"allow-audio-write",
       "This allows non-recursive write access to the `$AUDIO` folder.",
       {"write-all", "scope-audio"}},
      {"allow-audio-write-recursive",
       "This allows full recursive write access to the complete `$AUDIO` folder, files and "
       "subdirectories.",
       {"write-all", "scope-audio-recursive"}},
      {"allow-app-meta",
       "This allows non-recursive read access to metadata of the application folders, including "
       "file listing and statistics.",
       {"read-meta", "scope-app-index"}},
      {"allow-app-read-recursive",
       "This allows full recursive read access to the complete application folders, files and "
       "subdirectories.",
       {"read-all", "scope-app-recursive"}},
      {"allow-app-write",
       "This allows non-recursive write access to the application folders.",
       {"write-all", "scope-app"}},
  };
  for (const auto& c : sets) {
    SCOPED_TRACE(c.id);
    const auto& set = fs().permission_sets.at(c.id);
    EXPECT_EQ(set.description, c.text);
    // Member order is compared too, with the command group first.
    EXPECT_EQ(set.members, c.members);
  }
}

TEST(FsCatalogue, KeysOrderByteWiseWithHyphenBeforeLetters) {
  auto permissions = keys_of(fs().permissions);
  auto sets = keys_of(fs().permission_sets);
  // Returns the key's position. EXPECT_NE names a missing key, and the iterators are then compared
  // as positions in the sorted key list.
  auto at = [](const std::vector<std::string>& keys, const char* key) {
    auto found = std::find(keys.begin(), keys.end(), key);
    EXPECT_NE(found, keys.end()) << key;
    return found;
  };
  // A key sorts before any longer key it is a prefix of.
  EXPECT_LT(at(permissions, "allow-read"), at(permissions, "allow-read-dir"));
  EXPECT_LT(at(permissions, "scope-localdata"), at(permissions, "scope-log"));
  // At the tenth byte, '-' (0x2D) is below 'c' (0x63), so scope-app-recursive comes before
  // scope-appcache.
  EXPECT_LT(at(permissions, "scope-app-recursive"), at(permissions, "scope-appcache"));
  // '-' is below 'l', so allow-temp-meta comes before allow-template-meta.
  EXPECT_LT(at(sets, "allow-temp-meta"), at(sets, "allow-template-meta"));
  EXPECT_EQ(permissions.front(), "allow-copy-file");
  EXPECT_EQ(permissions.back(), "write-files");
  EXPECT_EQ(sets.front(), "allow-app-meta");
  EXPECT_EQ(sets.back(), "deny-default");

  // Counts keys with the prefix across both permissions and sets.
  auto starting = [&](const char* prefix) {
    auto count = [prefix](const std::vector<std::string>& keys) {
      return std::count_if(keys.begin(), keys.end(),
                           [prefix](const std::string& key) { return key.starts_with(prefix); });
    };
    return count(permissions) + count(sets);
  };
  EXPECT_EQ(starting("allow-"), 175);
  EXPECT_EQ(starting("deny-"), 28);
  // The prefix has no hyphen, so the bare scope permission counts as well as every scope- key.
  EXPECT_EQ(starting("scope"), 76);
}

// Pins the total size, the opening text and the closing text. The text between them is checked
// only through the 909-byte length.
TEST(FsCatalogue, DefaultDescriptionIsItsThreePieces) {
  const auto& text = fs().default_set->description;
  EXPECT_EQ(text.size(), 909u);
  EXPECT_TRUE(
      text.starts_with("This set of permissions describes the what kind of\nfile system "
                       "access the `fs` plugin has enabled or denied by default.\n"));
  const std::string middle =
      "This default permission set prevents access to critical components\nof the desktop "
      "framework by default.\nOn Windows the webview data folder access is denied.\n\n#### "
      "Included permissions within this default permission set:\n";
  EXPECT_TRUE(text.ends_with(middle));
}

}  // namespace
}  // namespace quillmar::context
