#include "context/access_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "context/application_context.h"
#include "context/compiled_config.h"

namespace quillmar::context {
namespace {

constexpr std::string_view kOrigin = "https://app.quillmar.com";

const AccessTable& table() {
  static const AccessTable built = build_access_table(kOrigin);
  return built;
}

bool names_main_only(const AccessEntry& entry) {
  return entry.windows.size() == 1 && entry.windows[0].matches("main") && entry.webviews.empty() &&
         !entry.scope;
}

bool is_local_main(const AccessEntry& entry) {
  return entry.context.is_local() && names_main_only(entry);
}

bool is_remote_main(const AccessEntry& entry) {
  const auto* origin = entry.context.origin();
  return origin != nullptr && origin->text == kOrigin && names_main_only(entry);
}

bool is_windowless(const AccessEntry& entry) {
  return entry.context.is_local() && entry.windows.empty() && entry.webviews.empty() &&
         !entry.scope;
}

std::vector<std::string> keys(std::string_view group, std::vector<std::string_view> commands) {
  std::vector<std::string> out;
  for (auto command : commands) {
    out.push_back("plugin:" + std::string{group} + "|" + std::string{command});
  }
  return out;
}

std::vector<std::string> pair_keys() {
  std::vector<std::vector<std::string>> groups = {
      keys("app", {"framework_version", "name", "version"}),
      keys("event", {"emit", "emit_to", "listen", "unlisten"}),
      keys("fs", {"exists", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                  "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}),
      keys("image", {"from_bytes", "from_path", "new", "rgba", "size"}),
      keys("menu", {"append",
                    "create_default",
                    "get",
                    "insert",
                    "is_checked",
                    "is_enabled",
                    "items",
                    "new",
                    "popup",
                    "prepend",
                    "remove",
                    "remove_at",
                    "set_accelerator",
                    "set_as_app_menu",
                    "set_as_help_menu_for_nsapp",
                    "set_as_window_menu",
                    "set_as_windows_menu_for_nsapp",
                    "set_checked",
                    "set_enabled",
                    "set_icon",
                    "set_text",
                    "text"}),
      keys("opener", {"open_url", "reveal_item_in_dir"}),
      keys("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                    "resolve_directory"}),
      keys("resources", {"close"}),
      keys("shell", {"open"}),
      keys("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                    "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
                    "set_tooltip", "set_visible"}),
      keys("webview",
           {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}),
      keys("window", {"available_monitors",
                      "current_monitor",
                      "cursor_position",
                      "get_all_windows",
                      "inner_position",
                      "inner_size",
                      "internal_toggle_maximize",
                      "is_closable",
                      "is_decorated",
                      "is_enabled",
                      "is_focused",
                      "is_fullscreen",
                      "is_maximizable",
                      "is_maximized",
                      "is_minimizable",
                      "is_minimized",
                      "is_resizable",
                      "is_visible",
                      "monitor_from_point",
                      "outer_position",
                      "outer_size",
                      "primary_monitor",
                      "scale_factor",
                      "theme",
                      "title"}),
  };
  std::vector<std::string> all;
  for (auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

const std::vector<std::string> kUpdaterKeys =
    keys("updater", {"check", "download", "download_and_install", "install"});
const std::vector<std::string> kProcessKeys = keys("process", {"exit", "restart"});
const std::map<std::string, std::size_t> kWriteKeys = {
    {"plugin:fs|copy_file", 104},       {"plugin:fs|create", 106}, {"plugin:fs|ftruncate", 104},
    {"plugin:fs|mkdir", 104},           {"plugin:fs|remove", 104}, {"plugin:fs|rename", 104},
    {"plugin:fs|truncate", 104},        {"plugin:fs|write", 104},  {"plugin:fs|write_file", 104},
    {"plugin:fs|write_text_file", 104},
};

TEST(AccessTable, HoldsTheGrantedKeysAndNothingElse) {
  const auto& t = table();
  EXPECT_EQ(t.allowed.size(), 110u);
  EXPECT_TRUE(t.denied.empty());
  EXPECT_TRUE(t.command_scopes.empty());
  std::set<std::string> expected;
  for (const auto& key : pair_keys()) expected.insert(key);
  for (const auto& key : kUpdaterKeys) expected.insert(key);
  for (const auto& key : kProcessKeys) expected.insert(key);
  for (const auto& [key, size] : kWriteKeys) expected.insert(key);
  ASSERT_EQ(expected.size(), 110u);
  std::set<std::string> actual;
  for (const auto& [key, list] : t.allowed) actual.insert(key);
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(t.allowed.rbegin()->first, "plugin:window|title");
}

TEST(AccessTable, CountsEntriesByKind) {
  std::size_t total = 0, local_main = 0, remote_main = 0, windowless = 0, window_patterns = 0;
  std::set<const OriginPattern*> origins;
  for (const auto& [key, list] : table().allowed) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(list.capacity(), list.size());
    for (const auto& entry : list) {
      ++total;
      window_patterns += entry.windows.size();
      if (is_local_main(entry)) ++local_main;
      if (is_remote_main(entry)) {
        ++remote_main;
        origins.insert(entry.context.origin());
      }
      if (is_windowless(entry)) ++windowless;
    }
  }
  EXPECT_EQ(total, 1244u);
  EXPECT_EQ(local_main, 619u);
  EXPECT_EQ(remote_main, 619u);
  EXPECT_EQ(windowless, 6u);
  // Each entry compiled its own patterns: no two remote entries share an origin.
  EXPECT_EQ(window_patterns, 1238u);
  EXPECT_EQ(origins.size(), 619u);
}

TEST(AccessTable, ListShapes) {
  const auto& t = table();
  for (const auto& key : pair_keys()) {
    SCOPED_TRACE(key);
    const auto& list = t.allowed.at(key);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(is_local_main(list[0]));
    EXPECT_TRUE(is_remote_main(list[1]));
  }
  for (const auto& key : kUpdaterKeys) {
    SCOPED_TRACE(key);
    const auto& list = t.allowed.at(key);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(is_local_main(list[0]));
    EXPECT_TRUE(is_remote_main(list[1]));
    EXPECT_TRUE(is_windowless(list[2]));
  }
  for (const auto& key : kProcessKeys) {
    SCOPED_TRACE(key);
    const auto& list = t.allowed.at(key);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(is_windowless(list[0]));
  }
}

TEST(AccessTable, WriteKeysHoldRepeatedPairsLocalFirst) {
  for (const auto& [key, size] : kWriteKeys) {
    SCOPED_TRACE(key);
    const auto& list = table().allowed.at(key);
    ASSERT_EQ(list.size(), size);
    for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(i % 2 == 0 ? is_local_main(list[i]) : is_remote_main(list[i]));
    }
  }
}

TEST(AccessTable, RemoteEntriesHoldTheOriginTheyWereBuiltWith) {
  auto variant = build_access_table("https://staging.quillmar.test");
  const auto& list = variant.allowed.at("plugin:window|title");
  ASSERT_EQ(list.size(), 2u);
  const auto* origin = list[1].context.origin();
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->text, "https://staging.quillmar.test");
  EXPECT_TRUE(origin->compiled.matches("https://staging.quillmar.test/x?y#z"));
  EXPECT_FALSE(origin->compiled.matches("https://app.quillmar.com/"));
}

TEST(AccessTable, OriginThatDoesNotCompileStopsTheContextBuild) {
  testing::internal::CaptureStderr();
  EXPECT_THROW(build_access_table("https://["), base::FatalStop);
  auto report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("remote origin pattern returned an error: UrlPattern("), std::string::npos)
      << report;
}

TEST(AccessTable, ContextBuildUsesTheConfiguredOrigin) {
  auto context = build_context();
  const auto& built = context.access.table();
  EXPECT_EQ(built.allowed.size(), 110u);
  EXPECT_EQ(built.global_scopes.size(), 2u);
  const auto& list = built.allowed.at("plugin:updater|check");
  ASSERT_EQ(list.size(), 3u);
  const auto* origin = list[1].context.origin();
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->text, compiled::remote_origin());
}

}  // namespace
}  // namespace quillmar::context
