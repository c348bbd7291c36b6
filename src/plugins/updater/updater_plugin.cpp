/*
 * Registers the updater plugin, whose setup parses the plugin settings into UpdaterState, and
 * builds an Updater on demand from that state together with the application's package data,
 * process arguments and platform services. Setup can also be made to fail through the variant's
 * test-fault switch.
 */
#include "plugins/updater/updater_plugin.h"

#include "context/application_context.h"
#include "framework/process_arguments.h"
#include "platform/executable_path.h"
#include "platform/http_client.h"
#include "platform/launcher.h"
#include "plugins/updater/updater_commands.h"

namespace quillmar::plugins {
namespace {

Result<void> setup(framework::ApplicationHandle& app, const nlohmann::json& settings) {
  // The fault check comes first, so a requested fault fails setup even when the settings are
  // valid.
  if (app.context().variant.test_faults.requested("updater-setup")) {
    return fail(ErrorKind::test_fault, "updater setup failed on request");
  }
  auto parsed = updater::UpdaterSettings::from_json(settings);
  if (!parsed) return std::unexpected(parsed.error());
  // Stored only when parsing succeeded; build_updater reads the settings back from this state.
  app.manage(UpdaterState{std::move(*parsed)});
  return {};
}

}  // namespace

Result<framework::Plugin> make_updater_plugin() {
  return framework::PluginBuilder("updater")
      .command_handler(updater::page_commands())
      .setup(setup)
      .build();
}

Result<updater::Updater> build_updater(const framework::ApplicationHandle& app) {
  const auto& state = app.state<UpdaterState>();
  const auto& package = app.context().package;
  updater::UpdaterEnvironment environment;
  environment.product_name = package.product_name;
  environment.running_version = package.version.to_string();
  environment.arguments = app.state<framework::ProcessArguments>().values;
  environment.program_path = platform::current_executable_path;
  // Captures a copy of the handle so the clean-up can run whenever the updater calls before_exit.
  environment.before_exit = [app] { app.cleanup_before_exit(); };
  platform::HttpClientOptions client_options;
  client_options.extra_root_pem = std::string{app.context().variant.extra_root_certificate};
  // Each call of the factory builds a new client carrying the variant's extra root certificate.
  environment.http_client = [client_options] { return platform::make_http_client(client_options); };
  environment.launcher = std::make_shared<platform::DetachedLauncher>();
  return updater::Updater::build(state.settings, std::move(environment));
}

}  // namespace quillmar::plugins
