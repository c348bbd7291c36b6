#include "plugins/shell/shell_plugin.h"

#include <signal.h>

#include "scripts/page_scripts.h"

namespace quillmar::plugins {
namespace {

void answer(framework::Invocation call, framework::Responder responder) {
  responder.error(framework::command_not_found(call.command));
}

}  // namespace

void end_shell_children(ShellState& state) {
  std::lock_guard lock(state.mutex);
  for (int child : state.children) ::kill(child, SIGKILL);
  state.children.clear();
}

Result<framework::Plugin> make_shell_plugin() {
  auto plugin =
      framework::PluginBuilder("shell")
          .page_script(scripts::shell_links)
          .command_handler(answer)
          .setup([](framework::ApplicationHandle& app, const nlohmann::json&) -> Result<void> {
            app.manage(std::make_shared<ShellState>());
            return {};
          })
          .on_exit([](framework::ApplicationHandle& app) {
            if (auto state = app.try_state<ShellState>()) end_shell_children(*state);
          })
          .build();
  return plugin;
}

}  // namespace quillmar::plugins
