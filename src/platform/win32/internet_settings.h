#pragma once

#include <string>
#include <string_view>

#include "platform/http_client.h"

namespace quillmar::platform::win32 {

// The proxy values of the current user's Internet Settings, as the registry holds them.
struct InternetSettings {
  bool proxy_enabled = false;  // ProxyEnable
  std::string proxy_server;    // ProxyServer: "host:port", or "http=h:p;https=h:p;socks=h:p"
  std::string proxy_override;  // ProxyOverride: hosts to reach directly, ";"-separated
};

// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings; absent values
// read as disabled and empty.
InternetSettings read_internet_settings();

// The proxy these settings give a request of `scheme` to `host`. ProxyOverride entries match the
// whole host, ASCII case-insensitively, "*" standing for any run of characters; "<local>" names
// every host without a dot.
ProxyChoice proxy_from_internet_settings(std::string_view scheme, std::string_view host,
                                         const InternetSettings& settings);

}  // namespace quillmar::platform::win32
