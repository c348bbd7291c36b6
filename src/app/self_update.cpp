/*
 * Connects the self-update flow to the running application. The updater comes from the updater
 * plugin, and the question is shown as a blocking info message through the dialog facility. Lines
 * go to standard output and the restart goes to the handle. Any error the flow returns becomes a
 * fatal report, and FatalStop is thrown out of this task.
 */
#include "app/self_update.h"

#include "app/self_update_flow.h"
#include "base/fatal.h"
#include "plugins/dialog/dialog_facility.h"
#include "plugins/updater/updater_plugin.h"

namespace quillmar::app {

void self_update(framework::ApplicationHandle handle) {
  StandardOutput output;
  SelfUpdateServices services;
  // The lambdas capture `handle` and `output` by reference, so `services` is only usable while
  // this call is running.
  services.build_updater = [&] { return plugins::build_updater(handle); };
  services.ask = [&](std::string_view title, std::string_view message) {
    return handle.state<plugins::dialog::DialogFacility>()
        .message(std::string{message})
        .kind(platform::MessageKind::info)
        .title(std::string{title})
        .blocking_show();
  };
  services.output = &output;
  services.restart = [&] { handle.restart(); };
  if (auto done = run_self_update(services); !done) {
    base::fatal_stop("the self-update task", done.error());
  }
}

}  // namespace quillmar::app
