/*
 * Builds handlers that dispatch by command name over lists of synchronous commands, and reads
 * required text arguments for them.
 */
#include "framework/builtin/command_table.h"

#include <memory>

#include "framework/invalid_args.h"

namespace quillmar::framework {

CommandHandler command_table(std::vector<std::pair<std::string_view, SyncCommand>> commands) {
  // Shared so every copy of the returned handler uses the same list.
  auto table = std::make_shared<decltype(commands)>(std::move(commands));
  return [table](Invocation invocation, Responder responder) {
    for (const auto& [name, command] : *table) {
      // A linear search, so with duplicate names the first entry wins.
      if (name != invocation.command) continue;
      auto answer = command(invocation);
      if (answer) {
        responder.json(std::move(*answer));
      } else {
        responder.error(answer.error().message());
      }
      return;
    }
    responder.error(command_not_found(invocation.command));
  };
}

Result<std::string> text_argument(const Invocation& invocation, std::string_view name) {
  const auto& args = invocation.args();
  auto found = args.find(name);
  // A missing key and a non-string value give the same invalid-arguments error.
  if (found == args.end() || !found->is_string()) {
    return invalid_args({name, invocation.command, "a text"});
  }
  return found->get<std::string>();
}

}  // namespace quillmar::framework
