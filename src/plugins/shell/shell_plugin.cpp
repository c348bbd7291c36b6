/*
 * Builds the "shell" plugin: open passes approved links to the default application, execute and
 * spawn always refuse, and stdin_write and kill answer only for children recorded in ShellState.
 * Setup creates that state, and on exit every recorded child is ended. kill and end_shell_children
 * both hold the state's mutex while they change the child set.
 */
#include "plugins/shell/shell_plugin.h"

#include "framework/command_table.h"
#include "framework/invalid_args.h"
#include "platform/link_opener.h"
#include "platform/process.h"
#include "plugins/shell/open_policy.h"
#include "scripts/page_scripts.h"

namespace quillmar::plugins {
namespace {

using framework::Invocation;

// Any non-null with is refused before the address is even checked.
Result<nlohmann::json> open(const Invocation& call) {
  auto path = framework::text_argument(call, "path");
  if (!path) return std::unexpected(path.error());
  const auto& args = call.args();
  if (auto with = args.find("with"); with != args.end() && !with->is_null()) {
    // Naming the program would let the page pick what runs; only the default one opens links.
    std::string program = with->is_string() ? with->get<std::string>() : with->dump();
    return fail(ErrorKind::shell, "opening with a chosen program is not allowed: " + program);
  }
  if (!shell::is_openable_address(*path)) {
    return fail(ErrorKind::shell, "not allowed to open address: " + *path);
  }
  auto opened = platform::open_in_default_application(*path);
  if (!opened) return std::unexpected(opened.error());
  return nullptr;
}

// No shell scope names a program, so every program is outside it.
Result<nlohmann::json> refuse_program(const Invocation& call) {
  auto program = framework::text_argument(call, "program");
  if (!program) return std::unexpected(program.error());
  return fail(ErrorKind::shell, "program not allowed on the configured shell scope: " + *program);
}

// The pid must be an integer from 1 to INT32_MAX. A missing, fractional or nonpositive value gives
// an argument error naming the calling command.
Result<int> pid_argument(const Invocation& call) {
  const auto& args = call.args();
  auto found = args.find("pid");
  if (found == args.end() || !found->is_number_integer() || found->get<std::int64_t>() <= 0 ||
      found->get<std::int64_t>() > INT32_MAX) {
    return framework::invalid_args({"pid", call.command, "a process id"});
  }
  return static_cast<int>(found->get<std::int64_t>());
}

Error not_started(int pid) {
  return Error(ErrorKind::shell,
               "no child process with pid " + std::to_string(pid) + " was started by the plugin");
}

Result<nlohmann::json> stdin_write(const Invocation& call) {
  auto pid = pid_argument(call);
  if (!pid) return std::unexpected(pid.error());
  // The plugin never starts a child, so there is no input to write to.
  return std::unexpected(not_started(*pid));
}

Result<nlohmann::json> kill(const Invocation& call) {
  auto pid = pid_argument(call);
  if (!pid) return std::unexpected(pid.error());
  // state<ShellState> relies on setup having managed a ShellState.
  auto& state = call.handle.state<ShellState>();
  std::lock_guard lock(state.mutex);
  // The id is removed first, so only recorded children are ever ended, and a second kill of the
  // same pid reports not_started.
  if (state.children.erase(*pid) == 0) return std::unexpected(not_started(*pid));
  (void)platform::end_process(*pid);
  return nullptr;
}

}  // namespace

// Every child is ended and the set is emptied under the lock, so a concurrent kill afterwards
// finds nothing and reports not_started.
void end_shell_children(ShellState& state) {
  std::lock_guard lock(state.mutex);
  for (int child : state.children) (void)platform::end_process(child);
  state.children.clear();
}

Result<framework::Plugin> make_shell_plugin() {
  return framework::PluginBuilder("shell")
      .page_script(scripts::shell_links)
      .command_handler(framework::command_table({
          {"execute", framework::RunsOn::main_thread, refuse_program},
          {"spawn", framework::RunsOn::main_thread, refuse_program},
          {"stdin_write", framework::RunsOn::main_thread, stdin_write},
          {"kill", framework::RunsOn::main_thread, kill},
          {"open", framework::RunsOn::main_thread, open},
      }))
      .setup([](framework::ApplicationHandle& app, const nlohmann::json&) -> Result<void> {
        app.manage(std::make_shared<ShellState>());
        return {};
      })
      .on_exit([](framework::ApplicationHandle& app) {
        // try_state lets exit pass quietly when no ShellState is managed.
        if (auto state = app.try_state<ShellState>()) end_shell_children(*state);
      })
      .build();
}

}  // namespace quillmar::plugins
