#pragma once

#include <string_view>

#include "platform/http_client.h"

namespace quillmar::platform {

// The proxy for a request to `url` as this platform's user has set proxies up: the environment
// variables (proxy_from_environment), and on Windows, when they name none, the user's Internet
// Settings.
ProxyChoice proxy_for_request(std::string_view url);

}  // namespace quillmar::platform
