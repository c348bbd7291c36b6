#include "plugins/dialog/dialog_plugin.h"

#include "scripts/page_scripts.h"

namespace quillmar::plugins {
namespace {

void answer(framework::Invocation call, framework::Responder responder) {
  responder.error(framework::command_not_found(call.command));
}

}  // namespace

Result<framework::Plugin> make_dialog_plugin() {
  auto plugin =
      framework::PluginBuilder("dialog")
          .page_script(scripts::dialog_alert)
          .command_handler(answer)
          .setup([](framework::ApplicationHandle& app, const nlohmann::json&) -> Result<void> {
            app.manage(DialogState{});
            return {};
          })
          .build();
  return plugin;
}

}  // namespace quillmar::plugins
