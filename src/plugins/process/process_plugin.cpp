#include "plugins/process/process_plugin.h"

#include <limits>

namespace quillmar::plugins {
namespace {

void answer(framework::Invocation call, framework::Responder responder) {
  if (call.command == "exit") {
    const auto& args = call.args();
    int code = 0;
    if (auto found = args.find("code"); found != args.end() && !found->is_null()) {
      if (!found->is_number_integer() ||
          found->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
          found->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        responder.error("invalid args `code` for command `exit`: expected a 32-bit integer");
        return;
      }
      code = static_cast<int>(found->get<std::int64_t>());
    }
    responder.json(nullptr);
    call.handle.exit(code);
    return;
  }
  if (call.command == "restart") {
    responder.json(nullptr);
    call.handle.restart();
    return;
  }
  responder.error(framework::command_not_found(call.command));
}

}  // namespace

Result<framework::Plugin> make_process_plugin() {
  auto plugin = framework::PluginBuilder("process").command_handler(answer).build();
  return plugin;
}

}  // namespace quillmar::plugins
