/*
 * Picks the proxy for a request: a proxy from the environment for the URL's scheme wins; otherwise
 * the system's internet settings decide by scheme and host. A URL that does not parse gives an
 * empty scheme and an empty host.
 */
#include "base/url.h"
#include "platform/proxy_source.h"
#include "platform/win32/internet_settings.h"

namespace quillmar::platform {

ProxyChoice proxy_for_request(std::string_view url) {
  auto parsed = base::Url::parse(url);
  std::string_view scheme = parsed ? parsed->scheme() : std::string_view{};
  ProxyChoice from_environment = proxy_from_environment(scheme, process_environment);
  if (!from_environment.proxy.empty()) return from_environment;
  std::string_view host = parsed ? parsed->host() : std::string_view{};
  return win32::proxy_from_internet_settings(scheme, host, win32::read_internet_settings());
}

}  // namespace quillmar::platform
