/*
 * Assembles the "dialog" plugin from a page script, the dialog commands, a setup that stores the
 * facility, and an exit hook that closes it.
 */
#include "plugins/dialog/dialog_plugin.h"

#include "context/application_context.h"
#include "plugins/dialog/dialog_commands.h"
#include "plugins/dialog/dialog_facility.h"
#include "scripts/page_scripts.h"

namespace quillmar::plugins {
namespace {

Result<void> setup(framework::ApplicationHandle& app, const nlohmann::json&) {
  // The facility titles messages with the package's product name and shows them through a freshly
  // made main-thread queue.
  app.manage(dialog::DialogFacility{app.context().package.product_name,
                                    platform::make_main_thread_queue()});
  return {};
}

// Once the application is leaving, questions still waiting for the main thread fail at once.
void close_facility(framework::ApplicationHandle& app) {
  // try_state, so exit does nothing when setup never stored a facility.
  if (auto facility = app.try_state<dialog::DialogFacility>()) facility->close();
}

}  // namespace

Result<framework::Plugin> make_dialog_plugin() {
  return framework::PluginBuilder("dialog")
      .page_script(scripts::dialog_alert)
      .command_handler(dialog::page_commands())
      .setup(setup)
      .on_exit(close_facility)
      .build();
}

}  // namespace quillmar::plugins
