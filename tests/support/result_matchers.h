#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

#include "base/error.h"

namespace quillmar {

// GoogleTest shows a failed result as its error's debug form.
inline void PrintTo(ErrorKind kind, std::ostream* out) {
  *out << kind_text(kind);
}

inline void PrintTo(const Error& error, std::ostream* out) {
  *out << error.debug();
}

template <class T>
void PrintTo(const Result<T>& result, std::ostream* out) {
  if (!result) {
    *out << "an error " << result.error().debug();
  } else if constexpr (std::is_void_v<T>) {
    *out << "a success";
  } else {
    *out << "a success with " << ::testing::PrintToString(*result);
  }
}

MATCHER(IsOk, negation ? "fails" : "succeeds") {
  if (arg) return true;
  *result_listener << "it failed with " << arg.error().debug();
  return false;
}

MATCHER_P2(FailsWith, kind, message,
           std::string(negation ? "does not fail with " : "fails with ") +
               Error(kind, message).debug()) {
  if (arg) {
    *result_listener << "it succeeded";
    return false;
  }
  return arg.error() == Error(kind, message);
}

// For a failure whose kind the test does not pin down.
MATCHER_P(FailsWithMessage, message,
          std::string(negation ? "does not fail with the message " : "fails with the message ") +
              ::quillmar::quoted(message)) {
  if (arg) {
    *result_listener << "it succeeded";
    return false;
  }
  return arg.error().message() == message;
}

}  // namespace quillmar
