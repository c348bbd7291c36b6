/*
 * Assembles and starts the application. It registers the shell, fs, dialog, process and updater
 * plugins in that order, sets the start-up hook, builds the context on its own thread, then builds
 * the application from that context and runs it. A plugin that fails to construct, or an
 * application build that returns an error, ends the process through the start-up failure report
 * with the error's debug text.
 */
#include "app/run.h"

#include "app/context_thread.h"
#include "app/fatal_exit.h"
#include "app/on_setup.h"
#include "base/fatal.h"
#include "framework/application.h"
#include "framework/builder.h"
#include "platform/thread.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/shell/shell_plugin.h"
#include "plugins/updater/updater_plugin.h"

namespace quillmar::app {
namespace {

// Unwraps a plugin result; a failure ends the process, so the builder only ever receives valid
// plugins.
framework::Plugin expect_valid(Result<framework::Plugin> plugin) {
  if (!plugin) exit_after_start_failure("valid plugin: " + plugin.error().debug());
  return std::move(*plugin);
}

}  // namespace

// Both arguments are ignored. The calling thread is named "main" before anything else runs.
void run(int, char**) {
  platform::name_current_thread("main");
  framework::Builder builder;
  builder.plugin(expect_valid(plugins::make_shell_plugin()))
      .plugin(expect_valid(plugins::make_fs_plugin()))
      .plugin(expect_valid(plugins::make_dialog_plugin()))
      .plugin(expect_valid(plugins::make_process_plugin()))
      .plugin(expect_valid(plugins::make_updater_plugin()));
  builder.setup(on_setup);
  // The context is built only after every plugin and the hook are registered; the builder is then
  // consumed by build.
  auto context = build_context_on_own_thread();
  auto application = std::move(builder).build(std::move(context));
  if (!application) {
    exit_after_start_failure("building the application returned an error: " +
                             application.error().debug());
  }
  application->run();
}

}  // namespace quillmar::app
