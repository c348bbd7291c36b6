/*
 * A Responder keeps its Finish until it is called once; a move hands it over and empties the
 * source, so only one object can still answer.
 */
#include "framework/responder.h"

#include <utility>

namespace quillmar::framework {

Responder::Responder(std::string command, Finish finish)
    : command_(std::move(command)), finish_(std::move(finish)) {}

Responder::Responder(Responder&& other) noexcept
    : command_(std::move(other.command_)), finish_(std::exchange(other.finish_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // Assigning over an unanswered responder answers it first, so its page is not left waiting.
    if (finish_) reply(fail(ErrorKind::command, "Command " + command_ + " did not answer"));
    command_ = std::move(other.command_);
    finish_ = std::exchange(other.finish_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (finish_) reply(fail(ErrorKind::command, "Command " + command_ + " did not answer"));
}

void Responder::reply(InvokeResult result) {
  if (!finish_) return;
  // Cleared before the call, so answered() is already true inside finish and a nested reply is
  // ignored.
  auto finish = std::exchange(finish_, nullptr);
  finish(std::move(result));
}

std::string command_not_found(std::string_view command) {
  return "Command " + std::string{command} + " not found";
}

}  // namespace quillmar::framework
