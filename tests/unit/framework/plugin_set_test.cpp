/*
 * Checks how PluginSet handles a plugin registered under a name that is already taken, and which
 * names PluginBuilder refuses to build.
 */
#include "framework/plugin_set.h"

#include <gtest/gtest.h>

#include "support/result_matchers.h"

namespace quillmar::framework {
namespace {

// Sets a page script only when one is passed. The build result is dereferenced directly, so every
// name given here must be one the builder accepts.
Plugin named(std::string name, std::string script = {}) {
  PluginBuilder builder(std::move(name));
  if (!script.empty()) builder.page_script(script);
  return *builder.build();
}

TEST(PluginSet, RegisteringANameAgainDropsTheEarlierPluginAndAppendsTheNewOne) {
  PluginSet set;
  set.register_plugin(named("shell", "first"));
  set.register_plugin(named("fs"));
  set.register_plugin(named("dialog"));
  set.register_plugin(named("shell", "second"));
  // Registering "shell" again removes the first "shell" from the front and puts the new one last,
  // so the order becomes fs, dialog, shell. The lookup that follows returns the second script.
  EXPECT_EQ(set.names(), (std::vector<std::string>{"fs", "dialog", "shell"}));
  ASSERT_NE(set.find("shell"), nullptr);
  EXPECT_EQ(set.find("shell")->page_script(), "second");
  // Lookup is case-sensitive: "Shell" finds nothing.
  EXPECT_EQ(set.find("Shell"), nullptr);
}

TEST(PluginBuilder, RefusesTheFrameworksReservedNames) {
  for (std::string name : {"core", "__channel__"}) {
    SCOPED_TRACE(name);
    auto plugin = PluginBuilder(name).build();
    EXPECT_THAT(plugin,
                FailsWithMessage("plugin name `" + name + "` is reserved by the framework"));
  }
  // Only the exact reserved names are refused; a suffix or a different case still builds.
  EXPECT_TRUE(PluginBuilder("core2").build());
  EXPECT_TRUE(PluginBuilder("Core").build());
}

}  // namespace
}  // namespace quillmar::framework
