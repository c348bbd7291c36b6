#pragma once

#include "framework/application_handle.h"
#include "platform/bridge_transport.h"

namespace quillmar::framework {

// Answers one request that a page sent to the bridge scheme.
void dispatch_bridge_request(ApplicationHandle handle, platform::BridgeHttpRequest request,
                             platform::BridgeReply reply);

}  // namespace quillmar::framework
