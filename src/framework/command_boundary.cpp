#include "framework/command_boundary.h"

#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>

namespace quillmar::framework {
namespace {

// Answers given while the handler runs wait until it has returned or thrown: a responder that
// unwinds with the handler answers "did not answer", and the exception's text should win over it.
struct HeldAnswer {
  explicit HeldAnswer(Responder responder) : outer(std::move(responder)) {}

  std::mutex mutex;
  bool handler_running = true;
  std::optional<InvokeResult> early;
  Responder outer;
};

std::optional<std::string> run_catching(const CommandHandler& handler, Invocation invocation,
                                        Responder responder) {
  try {
    handler(std::move(invocation), std::move(responder));
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    return std::string{error.what()};
  } catch (...) {
    return std::string{"unknown exception"};
  }
}

}  // namespace

void call_command_handler(const CommandHandler& handler, Invocation invocation,
                          Responder responder) {
  std::string command = responder.command();
  auto held = std::make_shared<HeldAnswer>(std::move(responder));
  // The lock also keeps a late answer from a task apart from the boundary's own.
  Responder inner(command, [held](InvokeResult result) {
    std::lock_guard lock(held->mutex);
    if (held->handler_running) {
      held->early = std::move(result);
    } else {
      held->outer.reply(std::move(result));
    }
  });
  auto thrown = run_catching(handler, std::move(invocation), std::move(inner));
  std::lock_guard lock(held->mutex);
  held->handler_running = false;
  if (thrown) {
    held->outer.error("Command " + command + " failed: " + *thrown);
  } else if (held->early) {
    held->outer.reply(std::move(*held->early));
  }
}

}  // namespace quillmar::framework
