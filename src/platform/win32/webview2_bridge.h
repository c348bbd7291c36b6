#pragma once

#include <string>

#include "platform/bridge_transport.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_interfaces.h"

namespace quillmar::platform::win32 {

// Where a bridge request came from, as the host knows it.
struct BridgeOrigin {
  std::string window_label;
  std::string webview_uri;
};

// Reads one intercepted request to the bridge host, hands it to `handler` and answers it later,
// on the main thread, through a deferral.
void receive_bridge_request(wv2::ICoreWebView2Environment* environment,
                            wv2::ICoreWebView2WebResourceRequestedEventArgs* args,
                            BridgeOrigin origin, const BridgeRequestHandler& handler);

}  // namespace quillmar::platform::win32
