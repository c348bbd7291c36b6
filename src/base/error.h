#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "base/error_kind.h"

namespace quillmar {

// One failure: `kind` names what failed, `message` is the text a page or a user sees. debug() is
// the form fatal reports print: the kind's text, then the message quoted.
class Error {
 public:
  Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  ErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  std::string debug() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  ErrorKind kind_;
  std::string message_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected<Error>(std::in_place, kind, std::move(message));
}

// Quotes a text the way debug forms show it: in double quotes, with \" \\ \n \r \t escaped.
std::string quoted(std::string_view text);

}  // namespace quillmar
