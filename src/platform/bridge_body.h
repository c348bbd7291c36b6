#pragma once

#include <cstdint>
#include <span>

#include "platform/bridge_transport.h"

namespace quillmar::platform {

// Adds one chunk of a request body. Past kMaxBridgeBody the body is dropped and the request
// marked too large; false then, and the rest of the body need not be read.
bool append_bridge_body(BridgeHttpRequest& request, std::span<const std::uint8_t> chunk);

}  // namespace quillmar::platform
