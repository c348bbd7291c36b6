#include "framework/invocation.h"

#include <algorithm>
#include <cctype>

namespace quillmar::framework {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::optional<std::string_view> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

const nlohmann::json& Invocation::args() const {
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
