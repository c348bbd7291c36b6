// The HTTP client on libcurl: one easy handle per request, trust limited to the compiled-in roots.
#include <curl/curl.h>

#include <charconv>
#include <exception>
#include <memory>
#include <optional>

#include "platform/http_client.h"
#include "platform/proxy_source.h"

namespace quillmar::platform {

extern const std::string_view mozilla_root_certificates;

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The state of one transfer, reached from curl's callbacks.
struct Transfer {
  ResponseHandler& handler;
  HttpResponseHead head;
  bool head_delivered = false;
  bool skipped = false;
  std::optional<Error> failure;
  // A handler that throws (a fatal stop in a progress action) must not unwind through curl.
  std::exception_ptr thrown;

  // Every status line starts a new head: redirects and proxy answers come before the final one.
  void header_line(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      head = HttpResponseHead{};
      auto space = line.find(' ');
      if (space == std::string_view::npos) return;
      auto rest = line.substr(space + 1);
      std::from_chars(rest.data(), rest.data() + rest.size(), head.status);
      auto reason_at = rest.find(' ');
      if (reason_at != std::string_view::npos)
        head.reason = trim_blanks(rest.substr(reason_at + 1));
      return;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    head.headers.push_back(
        {std::string{line.substr(0, colon)}, std::string{trim_blanks(line.substr(colon + 1))}});
  }

  bool deliver_head() {
    head_delivered = true;
    auto decision = handler.on_head(head);
    if (!decision) {
      failure = decision.error();
      return false;
    }
    skipped = *decision == BodyDecision::skip;
    return !skipped;
  }

  bool chunk(std::span<const std::uint8_t> bytes) {
    if (!head_delivered && !deliver_head()) return false;
    if (auto r = handler.on_chunk(bytes); !r) {
      failure = r.error();
      return false;
    }
    return true;
  }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    transfer->header_line(std::string_view{data, size * count});
    return size * count;
  } catch (...) {
    transfer->thrown = std::current_exception();
    return 0;
  }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    return transfer->chunk({bytes, size * count}) ? size * count : 0;
  } catch (...) {
    transfer->thrown = std::current_exception();
    return 0;
  }
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(const HttpClientOptions& options)
      : stall_limit_(options.stall_limit),
        roots_(std::string{mozilla_root_certificates} + "\n" + options.extra_root_pem) {}

  Result<HttpResponseHead> get(const HttpRequest& request, ResponseHandler& handler) override {
    Easy easy{curl_easy_init()};
    if (!easy) return fail("Network", "could not create an HTTP request");
    CURL* h = easy.get();
    HeaderList headers;
    for (const auto& header : request.headers) {
      std::string line = header.name + ": " + header.value;
      curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
      if (grown == nullptr) return fail("Network", "could not build the request headers");
      (void)headers.release();
      headers.reset(grown);
    }
    ProxyChoice proxy = proxy_for_request(request.url);
    curl_blob roots{roots_.data(), roots_.size(), CURL_BLOB_NOCOPY};
    char error_text[CURL_ERROR_SIZE] = "";
    Transfer transfer{handler, {}, false, false, std::nullopt, nullptr};

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address is never downgraded by a redirect.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots);
    curl_easy_setopt(h, CURLOPT_PROXY_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_PROXY_CAPATH, nullptr);
    curl_easy_setopt(h, CURLOPT_PROXY_CAINFO_BLOB, &roots);
    // "" turns curl's own reading of the environment off; the choice above replaces it.
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.proxy.c_str());
    if (!proxy.no_proxy.empty()) curl_easy_setopt(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // A dead server that keeps the connection open would otherwise hold the task for ever.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall_limit_.count()));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

    CURLcode rc = curl_easy_perform(h);
    if (transfer.thrown) std::rethrow_exception(transfer.thrown);
    if (transfer.failure) return std::unexpected(*transfer.failure);
    if (transfer.skipped) return transfer.head;
    if (rc != CURLE_OK) {
      std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(rc);
      return fail("Network", "error sending request for url (" + request.url + "): " + detail);
    }
    if (!transfer.head_delivered) {
      long status = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      transfer.head.status = static_cast<int>(status);
      if (!transfer.deliver_head() && transfer.failure) return std::unexpected(*transfer.failure);
    }
    return transfer.head;
  }

 private:
  std::chrono::seconds stall_limit_;
  std::string roots_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(const HttpClientOptions& options) {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace quillmar::platform
