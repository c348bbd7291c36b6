#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_headers.h"

namespace quillmar::platform {

// One request a page sent to the bridge scheme, as the engine delivered it.
struct BridgeHttpRequest {
  std::string method;
  std::string uri;
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
  bool body_too_large = false;  // the body passed the size limit and was not read in full
  std::string body_error;       // reading the body failed
  std::string window_label;
  std::string webview_label;
  std::string webview_uri;  // the web view's current top-level address
};

struct BridgeHttpResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  HttpHeaders headers;
};

// Must be called once, on the main thread.
using BridgeReply = std::function<void(BridgeHttpResponse)>;
using BridgeRequestHandler = std::function<void(BridgeHttpRequest, BridgeReply)>;

// The bridge script proves with this header that it sent a request: only its requests have
// bodies known to be text or bytes, which every engine can hand over.
inline constexpr std::string_view kBridgeTokenHeader = "x-quillmar-bridge";
// The body's size in bytes as the bridge script announces it.
inline constexpr std::string_view kBridgeLengthHeader = "x-quillmar-body-length";

// Bodies above this are refused unread.
inline constexpr std::size_t kMaxBridgeBody = 256u * 1024 * 1024;

// The address pages send bridge requests to, a command key appended: this platform's web view
// routes it to the host and never to a network.
std::string_view bridge_base_address();

}  // namespace quillmar::platform
