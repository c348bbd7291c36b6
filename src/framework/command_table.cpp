/*
 * Builds a plugin's command handler from a list of named entries. It finds an entry by linear
 * search and runs it either on the main thread or in a spawned worker task.
 */
#include "framework/command_table.h"

#include <memory>

#include "framework/invalid_args.h"

namespace quillmar::framework {

namespace {

using Table = std::vector<CommandEntry>;

// With duplicate names, the first matching entry wins.
const CommandEntry* find_command(const Table& table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace

CommandHandler command_table(std::vector<CommandEntry> commands) {
  // The table is shared and const so that worker tasks can keep it alive after the handler itself
  // is destroyed.
  auto table = std::make_shared<const Table>(std::move(commands));
  return [table](Invocation call, Responder responder) {
    const auto* entry = find_command(*table, call.command);
    if (!entry) return responder.error(command_not_found(call.command));
    // Main-thread entries run inside this call, while the call and responder are still owned here.
    if (entry->runs_on == RunsOn::main_thread) return entry->run(call, responder);
    // The handle is copied first because call is moved into the task on the next line.
    auto handle = call.handle;
    // The task holds the table, so the entry outlives it.
    handle.spawn([table, entry, call = std::move(call),
                  responder = std::move(responder)]() mutable { entry->run(call, responder); });
  };
}

Result<std::string> text_argument(const Invocation& invocation, std::string_view name) {
  const auto& args = invocation.args();
  auto found = args.find(name);
  if (found == args.end() || !found->is_string()) {
    // A missing or non-text argument answers invalid args with "a text" as the expected kind.
    return invalid_args({name, invocation.command, "a text"});
  }
  return found->get<std::string>();
}

}  // namespace quillmar::framework
