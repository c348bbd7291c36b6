#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "context/application_context.h"
#include "unit/catalogue/catalogue_test_support.h"

namespace quillmar::context {
namespace {

using testing::catalogue;
using testing::catalogues;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::keys_of;
using testing::permission;
using testing::Texts;

struct Size {
  const char* name;
  std::size_t permissions;
  std::size_t sets;
  std::size_t default_members;
  bool schema;
};

constexpr Size kSizes[] = {
    {"core", 0, 0, 9, false},           {"core:app", 14, 0, 3, false},
    {"core:event", 8, 0, 4, false},     {"core:image", 10, 0, 5, false},
    {"core:menu", 44, 0, 22, false},    {"core:path", 16, 0, 8, false},
    {"core:resources", 2, 0, 1, false}, {"core:tray", 22, 0, 11, false},
    {"core:webview", 32, 0, 4, false},  {"core:window", 138, 0, 25, false},
    {"dialog", 10, 0, 5, false},        {"fs", 136, 151, 3, true},
    {"opener", 7, 0, 3, true},          {"process", 4, 0, 2, false},
    {"shell", 10, 0, 1, true},          {"updater", 8, 0, 4, false},
};

TEST(CatalogueMap, HoldsTheSixteenCataloguesInByteOrderWithTheirSizes) {
  std::vector<std::string> expected_names;
  std::size_t permissions = 0;
  std::size_t sets = 0;
  for (const auto& size : kSizes) {
    SCOPED_TRACE(size.name);
    expected_names.emplace_back(size.name);
    const auto& entry = catalogue(size.name);
    EXPECT_EQ(entry.permissions.size(), size.permissions);
    EXPECT_EQ(entry.permission_sets.size(), size.sets);
    ASSERT_TRUE(entry.default_set.has_value());
    EXPECT_EQ(entry.default_set->members.size(), size.default_members);
    EXPECT_EQ(entry.scope_schema.has_value(), size.schema);
    permissions += entry.permissions.size();
    sets += entry.permission_sets.size();
  }
  EXPECT_EQ(keys_of(catalogues()), expected_names);
  EXPECT_EQ(permissions, 461u);
  EXPECT_EQ(sets, 151u);
}

TEST(CatalogueMap, LookupsAreExactAndCaseSensitive) {
  for (const char* name : {"__app-acl__", "Core", "CORE:APP", "core:App", "core ", "core:app ",
                           " core", "app", "window", "fs:", "core:"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(catalogues().find(std::string_view{name}), catalogues().end());
  }
  EXPECT_NE(catalogues().find(std::string_view{"core:app"}), catalogues().end());
}

TEST(CatalogueMap, OrdersKeysByUnsignedBytes) {
  CatalogueMap map;
  for (const char* name : {"z", "\x80", "core:app", "core", "a-b", "ab"}) map[name];
  EXPECT_THAT(keys_of(map), ElementsAre("a-b", "ab", "core", "core:app", "z", "\x80"));
}

TEST(CatalogueMap, EveryEntryIsKeyedByItsIdentifierAndCarriesNoUnusedField) {
  for (const auto& [name, entry] : catalogues()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(entry.default_set->identifier, "default");
    EXPECT_FALSE(entry.permissions.contains("default"));
    EXPECT_FALSE(entry.permission_sets.contains("default"));
    for (const auto& [key, permission_entry] : entry.permissions) {
      SCOPED_TRACE(key);
      EXPECT_EQ(key, permission_entry.identifier);
      EXPECT_TRUE(permission_entry.description.has_value());
      EXPECT_FALSE(permission_entry.version.has_value());
      EXPECT_FALSE(permission_entry.platforms.has_value());
      EXPECT_FALSE(permission_entry.scope_deny.has_value());
      if (name != "fs" && name != "opener") {
        EXPECT_FALSE(permission_entry.scope_allow.has_value());
      }
      EXPECT_FALSE(!permission_entry.allowed_commands.empty() &&
                   !permission_entry.denied_commands.empty());
    }
    for (const auto& [key, set] : entry.permission_sets) EXPECT_EQ(key, set.identifier);
  }
}

TEST(CatalogueMap, RuleMadePermissionsNameOneCommandEach) {
  struct Case {
    const char* catalogue;
    const char* command;
    const char* hyphenated;
  };
  const Case cases[] = {
      {"core:app", "set_app_theme", "set-app-theme"},
      {"core:app", "framework_version", "framework-version"},
      {"core:menu", "remove_at", "remove-at"},
      {"core:webview", "webview_position", "webview-position"},
      {"core:window", "set_cursor_grab", "set-cursor-grab"},
      {"core:window", "internal_toggle_maximize", "internal-toggle-maximize"},
      {"fs", "read_text_file_lines_next", "read-text-file-lines-next"},
      {"shell", "stdin_write", "stdin-write"},
      {"updater", "download_and_install", "download-and-install"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto& allow = permission(c.catalogue, std::string{"allow-"} + c.hyphenated);
    EXPECT_THAT(allow.allowed_commands, ElementsAre(c.command));
    EXPECT_TRUE(allow.denied_commands.empty());
    EXPECT_EQ(allow.description, std::string{"Enables the "} + c.command +
                                     " command without any pre-configured scope.");
    const auto& deny = permission(c.catalogue, std::string{"deny-"} + c.hyphenated);
    EXPECT_TRUE(deny.allowed_commands.empty());
    EXPECT_THAT(deny.denied_commands, ElementsAre(c.command));
    EXPECT_EQ(deny.description, std::string{"Denies the "} + c.command +
                                    " command without any pre-configured scope.");
  }
  EXPECT_EQ(permission("core:app", "allow-set-app-theme").description,
            "Enables the set_app_theme command without any pre-configured scope.");
  EXPECT_FALSE(catalogue("core:menu").permissions.contains("allow-remove_at"));
}

TEST(CatalogueMap, RuleMadeCataloguesHoldEveryAllowBeforeEveryDeny) {
  for (const auto& [name, entry] : catalogues()) {
    if (name == "core" || name == "fs" || name == "opener") continue;
    SCOPED_TRACE(name);
    auto keys = keys_of(entry.permissions);
    auto first_deny = std::find_if(keys.begin(), keys.end(),
                                   [](const std::string& key) { return key.starts_with("deny-"); });
    EXPECT_EQ(first_deny - keys.begin(), static_cast<std::ptrdiff_t>(keys.size() / 2));
    EXPECT_TRUE(std::all_of(first_deny, keys.end(),
                            [](const std::string& key) { return key.starts_with("deny-"); }));
    for (auto allow = keys.begin(); allow != first_deny; ++allow) {
      EXPECT_TRUE(entry.permissions.contains("deny-" + allow->substr(6))) << *allow;
    }
  }
}

TEST(CatalogueMap, OrdersPermissionsByteWise) {
  auto keys = keys_of(catalogue("core:window").permissions);
  auto at = [&keys](const char* key) { return std::find(keys.begin(), keys.end(), key); };
  EXPECT_LT(at("allow-set-max-size"), at("allow-set-maximizable"));
  EXPECT_LT(at("allow-set-size"), at("allow-set-size-constraints"));
  EXPECT_LT(at("allow-set-size-constraints"), at("allow-set-skip-taskbar"));
  EXPECT_EQ(keys.front(), "allow-available-monitors");
  EXPECT_EQ(keys.back(), "deny-unminimize");

  auto webview = keys_of(catalogue("core:webview").permissions);
  EXPECT_EQ(webview.front(), "allow-clear-all-browsing-data");
  EXPECT_EQ(webview.back(), "deny-webview-size");
  EXPECT_THAT(keys_of(catalogue("core:resources").permissions),
              ElementsAre("allow-close", "deny-close"));
  EXPECT_EQ(keys_of(catalogue("opener").permissions).front(), "allow-default-urls");
}

TEST(CatalogueMap, DefaultSetsKeepTheirStoredOrder) {
  const auto members = [](const char* name) { return catalogue(name).default_set->members; };
  EXPECT_THAT(members("core"),
              ElementsAre("core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"));
  EXPECT_THAT(members("core:app"),
              ElementsAre("allow-version", "allow-name", "allow-framework-version"));
  EXPECT_THAT(members("core:resources"), ElementsAre("allow-close"));
  EXPECT_EQ(members("core:menu").front(), "allow-new");
  EXPECT_EQ(members("core:menu").back(), "allow-set-icon");
  EXPECT_EQ(members("core:window").front(), "allow-get-all-windows");
  EXPECT_EQ(members("core:window").back(), "allow-internal-toggle-maximize");
  EXPECT_THAT(members("core:webview"),
              ElementsAre("allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                          "allow-internal-toggle-devtools"));
  EXPECT_THAT(members("dialog"), ElementsAre("allow-ask", "allow-confirm", "allow-message",
                                             "allow-save", "allow-open"));
  EXPECT_THAT(members("opener"),
              ElementsAre("allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"));
  EXPECT_THAT(members("process"), ElementsAre("allow-exit", "allow-restart"));
  EXPECT_THAT(members("shell"), ElementsAre("allow-open"));
  EXPECT_THAT(members("updater"), ElementsAre("allow-check", "allow-download", "allow-install",
                                              "allow-download-and-install"));
  EXPECT_THAT(members("fs"), ElementsAre("create-app-specific-dirs",
                                         "read-app-specific-dirs-recursive", "deny-default"));
}

TEST(CatalogueMap, WindowDefaultSetNamesOnlyItsQueriesAndTheMaximizeToggle) {
  const auto& window = catalogue("core:window");
  const auto& members = window.default_set->members;
  auto named = [&members](const char* id) {
    return std::find(members.begin(), members.end(), id) != members.end();
  };
  for (const char* id : {"allow-title", "allow-theme", "allow-internal-toggle-maximize"}) {
    EXPECT_TRUE(named(id)) << id;
  }
  for (const char* id :
       {"allow-toggle-maximize", "allow-maximize", "allow-set-title", "allow-close"}) {
    EXPECT_TRUE(window.permissions.contains(id)) << id;
    EXPECT_FALSE(named(id)) << id;
  }
  for (const auto& member : members) {
    EXPECT_TRUE(member.starts_with("allow-") && window.permissions.contains(member)) << member;
  }
  EXPECT_TRUE(window.permissions.contains("deny-internal-toggle-maximize"));
  EXPECT_TRUE(catalogue("core:webview").permissions.contains("allow-print"));
}

TEST(CatalogueMap, DefaultUrlsGrantOnlyFourLinkScopes) {
  const auto& urls = permission("opener", "allow-default-urls");
  EXPECT_TRUE(urls.allowed_commands.empty());
  EXPECT_TRUE(urls.denied_commands.empty());
  ASSERT_TRUE(urls.scope_allow.has_value());
  std::vector<std::string> links;
  for (const auto& value : *urls.scope_allow) {
    EXPECT_EQ(value.as_map().size(), 1u);
    links.push_back(value.as_map().at("url").as_text());
  }
  EXPECT_THAT(links, ElementsAre("mailto:*", "tel:*", "http://*", "https://*"));
  EXPECT_EQ(urls.scope_allow->front().to_json(), (nlohmann::json{{"url", "mailto:*"}}));
}

// Follows set members the way the access table does: a full identifier names another
// catalogue, "default" names its default set.
void collect_commands(const CatalogueMap& map, const std::string& catalogue_name,
                      const std::string& member, std::set<std::string>& keys) {
  auto colon = member.rfind(':');
  std::string owner = colon == std::string::npos ? catalogue_name : member.substr(0, colon);
  std::string name = colon == std::string::npos ? member : member.substr(colon + 1);
  const auto& target = map.at(owner);
  const PermissionSetEntry* set = nullptr;
  if (name == "default") {
    set = &*target.default_set;
  } else if (auto found = target.permission_sets.find(name);
             found != target.permission_sets.end()) {
    set = &found->second;
  }
  if (set != nullptr) {
    for (const auto& inner : set->members) collect_commands(map, owner, inner, keys);
    return;
  }
  std::string group = owner.starts_with("core:") ? owner.substr(5) : owner;
  for (const auto& command : target.permissions.at(name).allowed_commands) {
    keys.insert("plugin:" + group + "|" + command);
  }
}

TEST(CatalogueMap, CoreDefaultSetResolvesToTheBuiltInGroupsCommands) {
  std::set<std::string> keys;
  collect_commands(catalogues(), "core", "default", keys);
  EXPECT_EQ(keys.size(), 83u);
  std::map<std::string, int> per_group;
  for (const auto& key : keys) per_group[key.substr(7, key.find('|') - 7)]++;
  EXPECT_EQ(per_group, (std::map<std::string, int>{{"app", 3},
                                                   {"event", 4},
                                                   {"image", 5},
                                                   {"menu", 22},
                                                   {"path", 8},
                                                   {"resources", 1},
                                                   {"tray", 11},
                                                   {"webview", 4},
                                                   {"window", 25}}));
  EXPECT_TRUE(keys.contains("plugin:app|framework_version"));
  EXPECT_TRUE(keys.contains("plugin:window|is_maximized"));
  EXPECT_FALSE(keys.contains("plugin:webview|print"));
  EXPECT_FALSE(keys.contains("plugin:app|set_app_theme"));
}

TEST(CatalogueMap, ReachesTheContextsAccessAuthority) {
  auto context = build_context();
  EXPECT_EQ(context.access.catalogues(), catalogues());
}

}  // namespace
}  // namespace quillmar::context
