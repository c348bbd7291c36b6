#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "context/access_authority.h"
#include "support/result_matchers.h"

namespace quillmar::context {
namespace {

constexpr std::string_view kOrigin = "https://app.quillmar.com";

const AccessAuthority& authority() {
  static const AccessAuthority built{CatalogueMap{}, build_access_table(kOrigin)};
  return built;
}

CallerOrigin local() {
  return CallerOrigin{Caller::local, "http://quillmar.localhost/"};
}
CallerOrigin remote(std::string address) {
  return CallerOrigin{Caller::remote, address};
}

struct Decision {
  std::string name;
  std::string key;
  std::string window;
  std::string webview;
  CallerOrigin caller;
  // Admitted calls: how many entries apply (all of the caller's kind); nullopt for a refusal.
  std::optional<std::size_t> applicable;
};

const std::vector<Decision> kDecisions = {
    {"window query from the service", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com/"), 1},
    {"window query from local content", "plugin:window|title", "main", "main", local(), 1},
    {"window labelled Main", "plugin:window|title", "Main", "main",
     remote("https://app.quillmar.com/"), std::nullopt},
    {"local page in window Main", "plugin:window|title", "Main", "Main", local(), std::nullopt},
    {"other window label", "plugin:window|title", "settings", "settings", local(), std::nullopt},
    {"label with a trailing blank", "plugin:window|title", "main ", "main ", local(), std::nullopt},
    {"web view main in another window", "plugin:window|title", "other", "main", local(),
     std::nullopt},
    {"another host", "plugin:window|title", "main", "main", remote("https://evil.test/"),
     std::nullopt},
    {"subdomain of the service", "plugin:window|title", "main", "main",
     remote("https://www.app.quillmar.com/"), std::nullopt},
    {"plain http", "plugin:window|title", "main", "main", remote("http://app.quillmar.com/"),
     std::nullopt},
    {"port 443 written out", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com:443/"), 1},
    {"another port", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com:8443/"), std::nullopt},
    {"deep path, query and fragment", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com/a/b/c.html?x=1&y=2#part"), 1},
    {"root without slash", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com"), 1},
    {"host in upper case", "plugin:window|title", "main", "main",
     remote("https://APP.Quillmar.COM/doc"), 1},
    {"service host as a prefix", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com.evil.test/"), std::nullopt},
    {"service host as user info", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com@evil.test/"), std::nullopt},
    {"trailing dot host", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com./"), std::nullopt},
    {"look-alike host (Cyrillic a)", "plugin:window|title", "main", "main",
     remote("https://\xD0\xB0pp.quillmar.com/"), std::nullopt},
    {"address that does not parse", "plugin:window|title", "main", "main",
     remote("https://app.quillmar.com:99999/"), std::nullopt},
    {"not an address at all", "plugin:window|title", "main", "main", remote("app.quillmar.com"),
     std::nullopt},
    {"process exit, local", "plugin:process|exit", "main", "main", local(), std::nullopt},
    {"process exit, service", "plugin:process|exit", "main", "main",
     remote("https://app.quillmar.com/"), std::nullopt},
    {"process exit, no labels", "plugin:process|exit", "", "", local(), std::nullopt},
    {"process restart, local", "plugin:process|restart", "main", "main", local(), std::nullopt},
    {"process restart, service", "plugin:process|restart", "main", "main",
     remote("https://app.quillmar.com/"), std::nullopt},
    {"updater check, service", "plugin:updater|check", "main", "main",
     remote("https://app.quillmar.com/"), 1},
    {"updater check, local", "plugin:updater|check", "main", "main", local(), 1},
    {"updater check, other window", "plugin:updater|check", "other", "other", local(),
     std::nullopt},
    {"key with an upper-case letter", "plugin:window|Title", "main", "main", local(), std::nullopt},
    {"key with a trailing blank", "plugin:window|title ", "main", "main", local(), std::nullopt},
    {"key with upper-case prefix", "Plugin:window|title", "main", "main", local(), std::nullopt},
    {"tray command passes the table", "plugin:tray|new", "main", "main",
     remote("https://app.quillmar.com/"), 1},
    {"opener command passes the table", "plugin:opener|open_url", "main", "main",
     remote("https://app.quillmar.com/"), 1},
    {"opener reveal passes the table", "plugin:opener|reveal_item_in_dir", "main", "main", local(),
     1},
    {"fs scope name passes the table", "plugin:fs|scope-app-index", "main", "main", local(), 1},
    {"fs recursive scope name passes", "plugin:fs|scope-app-recursive", "main", "main",
     remote("https://app.quillmar.com/"), 1},
    {"fs create, service", "plugin:fs|create", "main", "main",
     remote("https://app.quillmar.com/files?id=3"), 53},
    {"fs create, local", "plugin:fs|create", "main", "main", local(), 53},
    {"fs mkdir, local", "plugin:fs|mkdir", "main", "main", local(), 52},
    {"fs mkdir, other window", "plugin:fs|mkdir", "other", "other", local(), std::nullopt},
    {"fs write_text_file, service", "plugin:fs|write_text_file", "main", "main",
     remote("https://app.quillmar.com/"), 52},
    {"fs write_text_file, other origin", "plugin:fs|write_text_file", "main", "main",
     remote("https://evil.test/"), std::nullopt},
    {"fs write passes", "plugin:fs|write", "main", "main", local(), 52},
    {"fs ftruncate passes", "plugin:fs|ftruncate", "main", "main", local(), 52},
    {"fs stat has no key", "plugin:fs|stat", "main", "main", local(), std::nullopt},
    {"fs open has no key", "plugin:fs|open", "main", "main", local(), std::nullopt},
    {"fs seek has no key", "plugin:fs|seek", "main", "main", local(), std::nullopt},
    {"dialog message", "plugin:dialog|message", "main", "main", remote("https://app.quillmar.com/"),
     std::nullopt},
    {"dialog confirm", "plugin:dialog|confirm", "main", "main", local(), std::nullopt},
    {"window set_title", "plugin:window|set_title", "main", "main", local(), std::nullopt},
    {"shell execute", "plugin:shell|execute", "main", "main", local(), std::nullopt},
    {"shell open", "plugin:shell|open", "main", "main", remote("https://app.quillmar.com/"), 1},
};

TEST(AccessDecision, AdmitsOrRefusesAsTheTableSays) {
  for (const auto& c : kDecisions) {
    SCOPED_TRACE(c.name);
    auto result = authority().resolve(c.key, c.window, c.webview, c.caller);
    // A caller the classifier made carries its parsed address; the answer must not change.
    auto classified = classify_caller(c.caller.address, CallerRules{});
    if (classified.kind == c.caller.kind) {
      auto again = authority().resolve(c.key, c.window, c.webview, classified);
      EXPECT_EQ(again.has_value(), result.has_value());
      if (again && result) {
        EXPECT_EQ(again->size(), result->size());
      }
    }
    if (!c.applicable) {
      EXPECT_THAT(result, FailsWith(ErrorKind::acl, "Command " + c.key + " not allowed by ACL"));
      continue;
    }
    ASSERT_THAT(result, IsOk());
    EXPECT_EQ(result->size(), *c.applicable);
    for (const auto& entry : *result) {
      EXPECT_EQ(entry.context.is_local(), c.caller.kind == Caller::local);
    }
  }
}

TEST(AccessDecision, CopiesShareTheCompiledOriginWithTheTable) {
  auto result = authority().resolve("plugin:window|title", "main", "main",
                                    remote("https://app.quillmar.com/"));
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->size(), 1u);
  const auto& in_table = authority().table().allowed.at("plugin:window|title")[1];
  EXPECT_EQ((*result)[0].context.origin(), in_table.context.origin());
}

// A hand-made table for the parts of the rule the configured one does not exercise.
AccessEntry entry(CallerContext caller, std::vector<std::string_view> windows,
                  std::vector<std::string_view> webviews) {
  AccessEntry made{std::move(caller), {}, {}, std::nullopt};
  for (auto w : windows) made.windows.push_back(*base::WildcardPattern::compile(w));
  for (auto v : webviews) made.webviews.push_back(*base::WildcardPattern::compile(v));
  return made;
}

TEST(AccessDecision, DeniedKeysAndWebviewPatterns) {
  AccessTable table;
  table.allowed["plugin:a|both"].push_back(entry(CallerContext::local(), {"main"}, {}));
  table.denied["plugin:a|both"].push_back(entry(CallerContext::local(), {"main"}, {}));
  table.allowed["plugin:a|views"].push_back(entry(CallerContext::local(), {"main"}, {"panel-*"}));
  AccessAuthority hand{CatalogueMap{}, std::move(table)};

  auto denied = hand.resolve("plugin:a|both", "main", "main", local());
  EXPECT_THAT(denied, FailsWithMessage("Command plugin:a|both not allowed by ACL"));

  EXPECT_TRUE(hand.resolve("plugin:a|views", "other", "panel-2", local()).has_value());
  EXPECT_TRUE(hand.resolve("plugin:a|views", "main", "other", local()).has_value());
  auto neither = hand.resolve("plugin:a|views", "other", "other", local());
  EXPECT_THAT(neither, FailsWithMessage("Command plugin:a|views not allowed by ACL"));
}

TEST(AccessDecision, EmptyAuthorityRefusesEverything) {
  AccessAuthority empty;
  auto result = empty.resolve("plugin:window|title", "main", "main", local());
  EXPECT_THAT(result, FailsWithMessage("Command plugin:window|title not allowed by ACL"));
  EXPECT_FALSE(empty.has_app_catalogue());
}

}  // namespace
}  // namespace quillmar::context
