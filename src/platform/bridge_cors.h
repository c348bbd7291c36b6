#pragma once

#include "platform/bridge_transport.h"

namespace quillmar::platform {

// Lets the calling page read a bridge answer, whatever answers it (the framework or, where it
// cannot be reached, the engine's host): echoes the request's Origin, or allows any origin.
void add_bridge_cors_headers(BridgeHttpResponse& response, const HttpHeaders& request_headers);

}  // namespace quillmar::platform
