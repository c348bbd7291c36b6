#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/environment.h"

namespace quillmar::platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string url;
  std::vector<HttpHeader> headers;
  std::string user_agent;
};

// Status line and headers of the final answer (after redirects).
struct HttpResponseHead {
  int status = 0;
  std::string reason;  // as the server sent it; empty over HTTP/2
  std::vector<HttpHeader> headers;

  // The first header of that name, compared without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;
};

enum class BodyDecision { read, skip };

// What a request does with its answer: the head first, then, unless skipped, every chunk of the
// body as the connection delivers it. An error from either ends the request with that error.
struct ResponseHandler {
  std::function<Result<BodyDecision>(const HttpResponseHead&)> on_head;
  std::function<Result<void>(std::span<const std::uint8_t>)> on_chunk;
};

// One GET request per client object: each request makes its own connection and shares nothing
// with the requests before it.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Result<HttpResponseHead> get(const HttpRequest& request, ResponseHandler& handler) = 0;
};

struct HttpClientOptions {
  // A PEM root trusted beside the compiled-in ones (a test or staging authority).
  std::string extra_root_pem;
  // A transfer slower than one byte per second for this long fails.
  std::chrono::seconds stall_limit{60};
};

using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

std::unique_ptr<HttpClient> make_http_client(const HttpClientOptions& options);

// The proxy for a request to an address of `scheme`, from the environment variables
// https_proxy / HTTPS_PROXY for https, http_proxy / HTTP_PROXY for http, then all_proxy /
// ALL_PROXY, with the hosts of no_proxy / NO_PROXY left out. The lower-case name wins.
struct ProxyChoice {
  std::string proxy;     // "" for a direct connection
  std::string no_proxy;  // curl-style exception list
};
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
ProxyChoice proxy_from_environment(std::string_view scheme, const EnvironmentLookup& lookup);

}  // namespace quillmar::platform
