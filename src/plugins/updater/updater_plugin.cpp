#include "plugins/updater/updater_plugin.h"

#include "context/application_context.h"
#include "context/compiled_config.h"

namespace quillmar::plugins {
namespace {

void answer(framework::Invocation call, framework::Responder responder) {
  responder.error(framework::command_not_found(call.command));
}

Result<void> setup(framework::ApplicationHandle& app, const nlohmann::json& settings) {
  if (context::compiled::test_fault("updater-setup")) {
    return fail("TestFault", "updater setup failed on request");
  }
  UpdaterState state{{}, {}, app.context().package.version};
  if (!settings.is_object()) return fail("Config", "the updater settings must be an object");
  auto endpoints = settings.find("endpoints");
  if (endpoints != settings.end()) {
    if (!endpoints->is_array()) return fail("Config", "`endpoints` must be a list of addresses");
    for (const auto& endpoint : *endpoints) {
      if (!endpoint.is_string()) return fail("Config", "`endpoints` must be a list of addresses");
      state.endpoints.push_back(endpoint.get<std::string>());
    }
  }
  auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) {
    return fail("Config", "`pubkey` must be a text");
  }
  state.pubkey = pubkey->get<std::string>();
  app.manage(std::move(state));
  return {};
}

}  // namespace

Result<framework::Plugin> make_updater_plugin() {
  auto plugin = framework::PluginBuilder("updater").command_handler(answer).setup(setup).build();
  return plugin;
}

}  // namespace quillmar::plugins
