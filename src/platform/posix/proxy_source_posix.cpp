/*
 * Chooses a proxy from the environment by the URL's scheme, the text before its first colon, or an
 * empty scheme when there is none.
 */
#include "platform/proxy_source.h"

namespace quillmar::platform {

ProxyChoice proxy_for_request(std::string_view url) {
  auto colon = url.find(':');
  std::string_view scheme =
      colon == std::string_view::npos ? std::string_view{} : url.substr(0, colon);
  return proxy_from_environment(scheme, process_environment);
}

}  // namespace quillmar::platform
