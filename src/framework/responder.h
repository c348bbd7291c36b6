#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "base/error.h"

namespace quillmar::framework {

// A successful answer: a JSON value or raw bytes.
using InvokeAnswer = std::variant<nlohmann::json, std::vector<std::uint8_t>>;
using InvokeResult = Result<InvokeAnswer>;

// Carries one command's answer back to the page. Move-only; the first answer wins and later
// ones are ignored. It may be moved to another thread and answered there. A responder dropped
// without an answer answers "Command NAME did not answer", so a page never waits forever.
class Responder {
 public:
  using Finish = std::function<void(InvokeResult)>;

  Responder(std::string command, Finish finish);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void json(nlohmann::json value) { reply(InvokeAnswer{std::move(value)}); }
  void bytes(std::vector<std::uint8_t> value) { reply(InvokeAnswer{std::move(value)}); }
  void error(std::string text) { reply(fail(ErrorKind::command, std::move(text))); }
  void reply(InvokeResult result);

  bool answered() const { return !finish_; }
  const std::string& command() const { return command_; }

 private:
  std::string command_;
  Finish finish_;
};

// The text a plugin answers for a command it does not know.
std::string command_not_found(std::string_view command);

}  // namespace quillmar::framework
