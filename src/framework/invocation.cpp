/*
 * Gives typed views of an invocation's body variant, falling back to static empty values when the
 * body holds the other type.
 */
#include "framework/invocation.h"

namespace quillmar::framework {

const nlohmann::json& Invocation::args() const {
  // A function-local static keeps the returned reference valid after return, and every call on a
  // raw-bytes body gets that same empty object.
  static const nlohmann::json empty = nlohmann::json::object();
  const auto* json = std::get_if<nlohmann::json>(&body);
  return json ? *json : empty;
}

const Bytes& Invocation::raw() const {
  static const Bytes empty;
  const auto* bytes = std::get_if<Bytes>(&body);
  return bytes ? *bytes : empty;
}

}  // namespace quillmar::framework
