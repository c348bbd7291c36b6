/*
 * Adds the same three CORS headers to every bridge answer.
 */
#include "platform/bridge_cors.h"

namespace quillmar::platform {

void add_bridge_cors_headers(BridgeHttpResponse& response, const HttpHeaders& request_headers) {
  auto origin = find_header(request_headers, "origin");
  response.headers.emplace_back("Access-Control-Allow-Origin",
                                origin ? std::string{*origin} : std::string{"*"});
  response.headers.emplace_back("Access-Control-Expose-Headers", "Content-Type");
  // The allowed origin is copied from the request, so caches must keep answers apart by Origin.
  response.headers.emplace_back("Vary", "Origin");
}

}  // namespace quillmar::platform
