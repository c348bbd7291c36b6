/*
 * Builds the "process" plugin, whose two commands run on the main thread and reply to the page
 * before ending or restarting the application.
 */
#include "plugins/process/process_plugin.h"

#include <limits>

#include "framework/command_table.h"
#include "framework/invalid_args.h"

namespace quillmar::plugins {
namespace {

// Both answer before they act: once the application ends, no answer reaches the page.
void exit_process(const framework::Invocation& call, framework::Responder& responder) {
  const auto& args = call.args();
  int code = 0;
  // A missing or null code exits with 0. Anything else must be an integer within the 32-bit signed
  // range, so 1.5 or 2147483648 gets an argument error and the application keeps running.
  if (auto found = args.find("code"); found != args.end() && !found->is_null()) {
    if (!found->is_number_integer() ||
        found->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        found->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
      responder.reply(framework::invalid_args({"code", "exit", "a 32-bit integer"}));
      return;
    }
    // The range check above makes this narrowing exact, e.g. -1 stays -1.
    code = static_cast<int>(found->get<std::int64_t>());
  }
  responder.json(nullptr);
  call.handle.exit(code);
}

void restart_process(const framework::Invocation& call, framework::Responder& responder) {
  responder.json(nullptr);
  call.handle.restart();
}

}  // namespace

Result<framework::Plugin> make_process_plugin() {
  return framework::PluginBuilder("process")
      .command_handler(framework::command_table({
          {"exit", framework::RunsOn::main_thread, exit_process},
          {"restart", framework::RunsOn::main_thread, restart_process},
      }))
      .build();
}

}  // namespace quillmar::plugins
