/*
 * Holds a bridge request body to kMaxBridgeBody twice: up front from the announced length, then
 * again as each chunk arrives.
 */
#include "platform/bridge_body.h"

#include <charconv>
#include <limits>
#include <string_view>

namespace quillmar::platform {

bool append_bridge_body(BridgeHttpRequest& request, std::span<const std::uint8_t> chunk) {
  auto& body = request.body;
  // Subtracting from the limit cannot overflow, since the body never exceeds it; with 10 bytes
  // left, an 11-byte chunk is refused and the whole body freed.
  if (request.body_too_large || chunk.size() > kMaxBridgeBody - body.size()) {
    body.clear();
    body.shrink_to_fit();
    request.body_too_large = true;
    return false;
  }
  body.insert(body.end(), chunk.begin(), chunk.end());
  return true;
}

std::optional<std::uint64_t> announced_body_length(const HttpHeaders& headers) {
  // Content-Length is looked for first across all headers, and an empty or unparsable value falls
  // through to the bridge header.
  for (auto name : {std::string_view{"content-length"}, kBridgeLengthHeader}) {
    for (const auto& [key, text] : headers) {
      if (!same_ignoring_ascii_case(key, name) || text.empty()) continue;
      std::uint64_t length = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
      if (error == std::errc{} && end == text.data() + text.size()) return length;
      // More digits than 64 bits hold read as the maximum, which refuse_announced_body then
      // refuses.
      if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<std::uint64_t>::max();
      }
    }
  }
  return std::nullopt;
}

bool refuse_announced_body(BridgeHttpRequest& request) {
  auto length = announced_body_length(request.headers);
  if (length && *length > kMaxBridgeBody) {
    request.body_too_large = true;
    return true;
  }
  if (length) request.body.reserve(static_cast<std::size_t>(*length));
  return false;
}

}  // namespace quillmar::platform
