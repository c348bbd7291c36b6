#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace quillmar {

// One failure: `kind` names what failed ("Network", "Io", "Signature"...), `message` is the text
// a page or a user sees. debug() is the form fatal reports print.
class Error {
 public:
  Error(std::string kind, std::string message)
      : kind_(std::move(kind)), message_(std::move(message)) {}

  const std::string& kind() const { return kind_; }
  const std::string& message() const { return message_; }
  std::string debug() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string kind_;
  std::string message_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string kind, std::string message) {
  return std::unexpected<Error>(std::in_place, std::move(kind), std::move(message));
}

// Quotes a text the way debug forms show it: in double quotes, with \" \\ \n \r \t escaped.
std::string quoted(std::string_view text);

}  // namespace quillmar
