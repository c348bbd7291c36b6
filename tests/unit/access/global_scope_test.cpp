/*
 * Checks the per-plugin global scopes that AccessAuthority serves from the table
 * build_access_table makes for the service origin. One shared authority backs the read-only tests.
 * The caching tests build their own authority so their conversion counts start from zero. Entries
 * are read through member_text, which takes each entry's single text member, so the lists can be
 * compared as strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/access_authority.h"
#include "support/result_matchers.h"

namespace quillmar::context {
namespace {

// The function-local static builds the authority once, on first call, with an empty catalogue.
const AccessAuthority& authority() {
  static const AccessAuthority built{CatalogueMap{},
                                     build_access_table("https://app.quillmar.com")};
  return built;
}

// The text of a scope entry's one member, "" when the entry is not of that form.
std::string member_text(const ScopeValue& value, const std::string& member) {
  using Kind = ScopeValue::Kind;
  // Anything other than a one-member map, or a member that is missing or not text, yields "". A
  // malformed entry then shows up as an empty string in the compared list instead of being
  // skipped.
  if (value.kind() != Kind::map || value.as_map().size() != 1) return {};
  auto found = value.as_map().find(member);
  if (found == value.as_map().end() || found->second.kind() != Kind::text) return {};
  return found->second.as_text();
}

std::vector<std::string> texts(const std::vector<ScopeValue>& list, const std::string& member) {
  std::vector<std::string> out;
  for (const auto& value : list) out.push_back(member_text(value, member));
  return out;
}

// The fs allow list as the write grants name their scope permissions: the application folders
// first, then each single-folder family, each time the folders with "/*" before those with "/**".
std::vector<std::string> expected_fs_paths() {
  const std::vector<std::string> app = {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE",
                                        "$APPLOG"};
  const std::vector<std::string> single = {
      "$APPCACHE", "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPLOG",   "$AUDIO",
      "$CACHE",    "$CONFIG",    "$DATA",    "$DESKTOP",      "$DOCUMENT", "$DOWNLOAD",
      "$EXE",      "$FONT",      "$HOME",    "$LOCALDATA",    "$LOG",      "$PICTURE",
      "$PUBLIC",   "$RESOURCE",  "$RUNTIME", "$TEMP",         "$TEMPLATE", "$VIDEO"};
  std::vector<std::string> paths;
  auto family = [&](const std::vector<std::string>& folders) {
    for (const auto& f : folders) paths.insert(paths.end(), {f, f + "/*"});
    for (const auto& f : folders) paths.insert(paths.end(), {f, f + "/**"});
  };
  family(app);
  for (const auto& folder : single) family({folder});
  return paths;
}

TEST(GlobalScopes, FsAllowListKeepsEveryGrantInOrder) {
  const auto& fs = authority().global_scope("fs");
  EXPECT_TRUE(fs.deny.empty());
  auto paths = texts(fs.allow, "path");
  // 5 application folders give 5 × 4 = 20 entries, and 24 single-folder families give 24 × 4 = 96,
  // for 116.
  ASSERT_EQ(paths.size(), 116u);
  EXPECT_EQ(paths, expected_fs_paths());
  EXPECT_EQ(paths.front(), "$APPCONFIG");
  EXPECT_EQ(paths.back(), "$VIDEO/**");
  // Entries 20 to 23 are the first single-folder family, $APPCACHE. $APPCONFIG appears four times:
  // twice from the application family and twice from its own.
  EXPECT_EQ(std::vector<std::string>(paths.begin() + 20, paths.begin() + 24),
            (std::vector<std::string>{"$APPCACHE", "$APPCACHE/*", "$APPCACHE", "$APPCACHE/**"}));
  EXPECT_EQ(std::ranges::count(paths, "$APPCONFIG"), 4);
  EXPECT_EQ(std::ranges::count(paths, "$HOME"), 2);
  // The allow list holds exactly its 116 entries, with no spare capacity.
  EXPECT_EQ(fs.allow.capacity(), 116u);
}

TEST(GlobalScopes, OpenerHoldsItsFourLinks) {
  const auto& opener = authority().global_scope("opener");
  EXPECT_TRUE(opener.deny.empty());
  EXPECT_EQ(texts(opener.allow, "url"),
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  // Only fs and opener have entries in the table.
  EXPECT_EQ(authority().table().global_scopes.size(), 2u);
}

TEST(GlobalScopes, PluginsWithoutAnEntryGetAnEmptyScope) {
  // Lookup is exact: a different case, a trailing space or a prefixed name finds no entry and gets
  // empty allow and deny lists.
  for (std::string_view plugin :
       std::initializer_list<std::string_view>{"shell", "process", "updater", "dialog", "window",
                                               "core:window", "Fs", "fs ", kAppAclName}) {
    SCOPED_TRACE(plugin);
    const auto& scope = authority().global_scope(plugin);
    EXPECT_TRUE(scope.allow.empty());
    EXPECT_TRUE(scope.deny.empty());
  }
}

struct PathList {
  std::vector<std::string> paths;
};

// scope_form converts a plugin's scope once per plugin and type and hands back the same object
// afterwards, so first and second share one pointer. A plugin with no entry is still converted,
// from its empty scope, which is the second conversion.
TEST(GlobalScopes, ConvertedFormIsMadeOnceAndReused) {
  AccessAuthority own{CatalogueMap{}, build_access_table("https://app.quillmar.com")};
  int conversions = 0;
  auto convert = [&](const PluginScope& scope) -> Result<PathList> {
    ++conversions;
    return PathList{texts(scope.allow, "path")};
  };
  auto first = own.scope_form<PathList>("fs", convert);
  auto second = own.scope_form<PathList>("fs", convert);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ((*first)->paths.size(), 116u);

  auto other = own.scope_form<PathList>("shell", convert);
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE((*other)->paths.empty());
  EXPECT_EQ(conversions, 2);
}

// A converter's error is returned but not stored, so the next request for fs runs its converter
// again and attempts ends at 2.
TEST(GlobalScopes, FailedConversionIsNotKept) {
  AccessAuthority own{CatalogueMap{}, build_access_table("https://app.quillmar.com")};
  int attempts = 0;
  auto failing = [&](const PluginScope&) -> Result<PathList> {
    ++attempts;
    return fail(ErrorKind::scope, "error deserializing scope: bad entry");
  };
  auto refused = own.scope_form<PathList>("fs", failing);
  EXPECT_THAT(refused, FailsWithMessage("error deserializing scope: bad entry"));
  auto working = own.scope_form<PathList>("fs", [&](const PluginScope& scope) {
    ++attempts;
    return Result<PathList>{PathList{texts(scope.allow, "path")}};
  });
  ASSERT_TRUE(working.has_value());
  EXPECT_EQ(attempts, 2);
}

}  // namespace
}  // namespace quillmar::context
