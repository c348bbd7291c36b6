#include "platform/bridge_body.h"

namespace quillmar::platform {

bool append_bridge_body(BridgeHttpRequest& request, std::span<const std::uint8_t> chunk) {
  auto& body = request.body;
  if (request.body_too_large || chunk.size() > kMaxBridgeBody - body.size()) {
    body.clear();
    body.shrink_to_fit();
    request.body_too_large = true;
    return false;
  }
  body.insert(body.end(), chunk.begin(), chunk.end());
  return true;
}

}  // namespace quillmar::platform
