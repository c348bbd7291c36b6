#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/plugin.h"

namespace quillmar::framework {

// Where a command runs: on the main thread, within the handler's call, or on the worker pool,
// for work that may wait (the disk, the network, a dialog open for the user).
enum class RunsOn { main_thread, worker };

// One command of a table. `run` either returns the answer (Result<nlohmann::json> or
// InvokeResult) or, when it must answer before it acts, answers through the responder itself.
struct CommandEntry {
  using Run = std::function<void(const Invocation&, Responder&)>;

  template <class Command>
  CommandEntry(std::string_view command_name, RunsOn thread, Command command)
      : name(command_name), runs_on(thread), run(answering(std::move(command))) {}

  std::string_view name;
  RunsOn runs_on;
  Run run;

 private:
  template <class Command>
  static Run answering(Command command) {
    if constexpr (std::is_invocable_v<Command&, const Invocation&, Responder&>) {
      return command;
    } else {
      return [command = std::move(command)](const Invocation& call, Responder& responder) {
        auto answer = command(call);
        if (!answer) return responder.reply(std::unexpected(std::move(answer.error())));
        responder.reply(InvokeAnswer{std::move(*answer)});
      };
    }
  }
};

// A handler that runs each command on the thread its entry names; a worker's task owns the call
// and its responder. Any other name answers "Command NAME not found" on the main thread.
CommandHandler command_table(std::vector<CommandEntry> commands);

// Reads a required text argument.
Result<std::string> text_argument(const Invocation& invocation, std::string_view name);

}  // namespace quillmar::framework
