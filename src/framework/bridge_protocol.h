#pragma once

#include <string>

#include "base/error.h"
#include "framework/invocation.h"
#include "framework/responder.h"
#include "platform/bridge_transport.h"

namespace quillmar::framework {

// Pages send commands as POST <platform::bridge_base_address()><encoded command key>.

struct BridgeCommand {
  std::string key;
  // A body that cannot be used is answered only after the access test.
  Result<InvokeBody> body;
  Headers headers;
};

// Reads one bridge request; an error's message is the text the page receives.
Result<BridgeCommand> parse_bridge_request(const platform::BridgeHttpRequest& request);

// The HTTP answer for a command's result: 200 with JSON or bytes, 400 with a JSON string.
platform::BridgeHttpResponse encode_bridge_answer(const InvokeResult& result);

// The answer to a CORS preflight.
platform::BridgeHttpResponse preflight_answer();

// Lets the calling page read the answer: echoes its Origin.
void add_cors_headers(platform::BridgeHttpResponse& response,
                      const platform::BridgeHttpRequest& request);

}  // namespace quillmar::framework
