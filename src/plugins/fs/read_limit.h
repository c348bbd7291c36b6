#pragma once

#include <cstdint>

#include "platform/bridge_transport.h"

namespace quillmar::plugins::fs {

// The most that one read answers: a whole file, or one line. The bridge takes no larger body, and
// a page could otherwise ask for a sparse terabyte.
inline constexpr std::uint64_t kMaxReadBytes = platform::kMaxBridgeBody;

}  // namespace quillmar::plugins::fs
