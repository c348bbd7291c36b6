/*
 * Tests Builder::build, which turns a context, an event-loop factory and registered plugins into
 * an application. The build opens the loop and places the framework's own plugin groups and the
 * channel plugin after the registered plugins. It then runs each plugin's setup in order with that
 * plugin's config section. A failing setup or loop factory ends the build with an error.
 * cleanup_before_exit runs each exit handler once, and exit runs the cleanup before ending the
 * process with the given code.
 */
#include <gtest/gtest.h>

#include "context/application_context.h"
#include "framework/application.h"
#include "framework/builder.h"
#include "framework/channel_data.h"
#include "framework/process_arguments.h"
#include "framework/resource_table.h"
#include "plugins/dialog/dialog_facility.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/fs/fs_facility.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/shell/shell_plugin.h"
#include "plugins/updater/updater_plugin.h"
#include "support/result_matchers.h"
#include "unit/framework/fake_event_loop.h"

namespace quillmar::framework {
namespace {

// Registers the five program plugins in this order, which the plugin set keeps.
Builder program_builder() {
  Builder builder;
  builder.event_loop(testing::make_fake_loop);
  builder.plugin(*plugins::make_shell_plugin())
      .plugin(*plugins::make_fs_plugin())
      .plugin(*plugins::make_dialog_plugin())
      .plugin(*plugins::make_process_plugin())
      .plugin(*plugins::make_updater_plugin());
  return builder;
}

TEST(FrameworkBuild, PluginSetHoldsTheFivePluginsThenTheGroupsThenTheChannelPlugin) {
  auto application = program_builder().build(context::build_context());
  ASSERT_THAT(application, IsOk());
  // Registered plugins come first in registration order, then the framework's groups, and the
  // channel plugin comes last.
  EXPECT_EQ(application->handle().plugins().names(),
            (std::vector<std::string>{"shell", "fs", "dialog", "process", "updater", "path",
                                      "event", "window", "webview", "app", "resources", "image",
                                      "menu", "__channel__"}));
}

TEST(FrameworkBuild, SetupStepsCreateTheirStateAndTheFrameworkItsOwn) {
  auto application = program_builder().build(context::build_context());
  ASSERT_THAT(application, IsOk());
  auto handle = application->handle();
  EXPECT_TRUE(handle.try_state<plugins::fs::FsFacility>());
  ASSERT_TRUE(handle.try_state<plugins::UpdaterState>());
  // The updater state holds the settings read from the updater section: one endpoint and the
  // 152-character public key.
  EXPECT_EQ(handle.state<plugins::UpdaterState>().settings.endpoints.size(), 1u);
  EXPECT_EQ(handle.state<plugins::UpdaterState>().settings.pubkey.size(), 152u);
  EXPECT_TRUE(handle.try_state<plugins::ShellState>());
  EXPECT_TRUE(handle.try_state<plugins::dialog::DialogFacility>());
  EXPECT_TRUE(handle.try_state<ChannelDataTable>());
  EXPECT_TRUE(handle.try_state<ResourceTable>());
  ASSERT_TRUE(handle.try_state<ProcessArguments>());
  // ProcessArguments is filled from the running process, so it is not empty even in a test run.
  EXPECT_FALSE(handle.state<ProcessArguments>().values.empty());
}

TEST(FrameworkBuild, ASetupStepSeesItsSectionOrNull) {
  std::vector<std::pair<std::string, nlohmann::json>> seen;
  Builder builder;
  builder.event_loop(testing::make_fake_loop);
  for (std::string name : {"shell", "fs", "updater"}) {
    builder.plugin(*PluginBuilder(name)
                        .setup([&seen, name](ApplicationHandle&,
                                             const nlohmann::json& settings) -> Result<void> {
                          seen.emplace_back(name, settings);
                          return {};
                        })
                        .build());
  }
  auto application = std::move(builder).build(context::build_context());
  ASSERT_TRUE(application);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, "shell");
  // shell has no section, so its setup receives JSON null rather than an empty object.
  EXPECT_TRUE(seen[0].second.is_null());
  EXPECT_EQ(seen[1].second, nlohmann::json({{"requireLiteralLeadingDot", false}}));
  EXPECT_TRUE(seen[2].second.contains("endpoints"));
  EXPECT_TRUE(seen[2].second.contains("pubkey"));
}

TEST(FrameworkBuild, TheFirstFailingSetupEndsTheBuildNamingThePlugin) {
  auto context = context::build_context();
  // A string where a boolean is expected makes the fs setup fail.
  context.config.plugins["fs"] = {{"requireLiteralLeadingDot", "no"}};
  bool later_ran = false;
  auto builder = program_builder();
  builder.plugin(*PluginBuilder("later")
                      .setup([&](ApplicationHandle&, const nlohmann::json&) -> Result<void> {
                        later_ran = true;
                        return {};
                      })
                      .build());
  auto application = std::move(builder).build(std::move(context));
  ASSERT_FALSE(application);
  // The setup error is prefixed with "failed to initialize plugin `fs`: ", so the message names
  // the plugin.
  EXPECT_EQ(
      application.error().message(),
      "failed to initialize plugin `fs`: fs setting `requireLiteralLeadingDot` must be true or "
      "false");
  // Setups after the failing one never run.
  EXPECT_FALSE(later_ran);
}

TEST(FrameworkBuild, ALoopThatCannotStartIsABuildError) {
  Builder builder;
  builder.event_loop([]() -> Result<std::unique_ptr<platform::EventLoop>> {
    return fail(ErrorKind::event_loop, "cannot open a display for the window event loop");
  });
  auto application = std::move(builder).build(context::build_context());
  // The factory's error comes back unchanged as the build error.
  EXPECT_THAT(application, FailsWithMessage("cannot open a display for the window event loop"));
}

TEST(FrameworkBuild, CleanUpBeforeExitRunsEveryExitHandlerOnce) {
  std::vector<std::string> calls;
  Builder builder;
  builder.event_loop(testing::make_fake_loop);
  for (std::string name : {"a", "b"}) {
    builder.plugin(*PluginBuilder(name)
                        .on_exit([&calls, name](ApplicationHandle&) { calls.push_back(name); })
                        .build());
  }
  auto application = std::move(builder).build(context::build_context());
  ASSERT_TRUE(application);
  application->handle().cleanup_before_exit();
  // The second call does nothing: each handler ran once, in registration order.
  application->handle().cleanup_before_exit();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST(FrameworkBuildDeathTest, ExitRunsTheCleanUpThenEndsWithTheRequestedCode) {
  Builder builder;
  builder.event_loop(testing::make_fake_loop);
  builder.plugin(*PluginBuilder("shell")
                      .on_exit([](ApplicationHandle&) { std::fputs("children ended\n", stderr); })
                      .build());
  auto application = std::move(builder).build(context::build_context());
  ASSERT_TRUE(application);
  auto handle = application->handle();
  // EXPECT_EXIT runs exit in a child process and matches its stderr, which shows the shell exit
  // handler ran before the process ended with code 3.
  EXPECT_EXIT(handle.exit(3), ::testing::ExitedWithCode(3), "children ended");
}

}  // namespace
}  // namespace quillmar::framework
