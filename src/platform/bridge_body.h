#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/bridge_transport.h"

namespace quillmar::platform {

// Adds one chunk of a request body. Past kMaxBridgeBody the body is dropped and the request
// marked too large; false then, and the rest of the body need not be read.
bool append_bridge_body(BridgeHttpRequest& request, std::span<const std::uint8_t> chunk);

// The body size a request announces, by Content-Length or the bridge script's own header; a
// number too large for 64 bits reads as the largest one.
std::optional<std::uint64_t> announced_body_length(const HttpHeaders& headers);

// Refuses a body that announces more than kMaxBridgeBody (true: do not read it), and otherwise
// makes room for what it announces.
bool refuse_announced_body(BridgeHttpRequest& request);

}  // namespace quillmar::platform
