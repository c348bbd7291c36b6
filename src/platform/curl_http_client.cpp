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

// Only the answer curl does not go on from is handed over: an interim 1xx answer or a redirect
// it follows comes first.
bool is_final(const HttpResponseHead& head) {
  if (head.status < 200) return false;
  if (head.status < 300 || head.status > 399) return true;
  auto location = head.header("Location");
  return !location || location->empty();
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

  // Every status line starts a new head: redirects and interim answers come before the final
  // one. The head is handed over when its header block ends, so a body that breaks off before
  // its first byte still fails with the status known. False ends the transfer.
  bool header_line(std::string_view line) {
    if (head_delivered) return true;  // trailers
    if (line == "\r\n" || line == "\n") return !is_final(head) || deliver_head();
    if (line.starts_with("HTTP/")) {
      head = HttpResponseHead{};
      auto space = line.find(' ');
      if (space == std::string_view::npos) return true;
      auto rest = line.substr(space + 1);
      std::from_chars(rest.data(), rest.data() + rest.size(), head.status);
      auto reason_at = rest.find(' ');
      if (reason_at != std::string_view::npos)
        head.reason = trim_blanks(rest.substr(reason_at + 1));
      return true;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    head.headers.push_back(
        {std::string{line.substr(0, colon)}, std::string{trim_blanks(line.substr(colon + 1))}});
    return true;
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

// Sets the options of one request and remembers the first one libcurl refused: an option that
// silently did not apply could lift a restriction, so a refusal ends the request.
class OptionSetter {
 public:
  explicit OptionSetter(CURL* handle) : handle_(handle) {}

  template <class Value>
  void set(CURLoption option, const char* name, Value value) {
    if (refused_) return;
    if (CURLcode rc = curl_easy_setopt(handle_, option, value); rc != CURLE_OK) refuse(name, rc);
  }

  // Empties a text option. A library built without the feature (a CA folder on Schannel) has
  // nothing there to empty, so "not built in" is no refusal here.
  void clear(CURLoption option, const char* name) {
    if (refused_) return;
    CURLcode rc = curl_easy_setopt(handle_, option, static_cast<const char*>(nullptr));
    if (rc != CURLE_OK && rc != CURLE_NOT_BUILT_IN) refuse(name, rc);
  }

  const std::optional<std::string>& refused() const { return refused_; }

 private:
  void refuse(const char* name, CURLcode rc) {
    refused_ =
        std::string{"libcurl refused the option "} + name + " (" + curl_easy_strerror(rc) + ")";
  }

  CURL* handle_;
  std::optional<std::string> refused_;
};

#define QUILLMAR_SET(setter, option, value) (setter).set(option, #option, value)
#define QUILLMAR_CLEAR(setter, option) (setter).clear(option, #option)

CURLcode global_init() {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  return initialised;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    return transfer->header_line(std::string_view{data, size * count}) ? size * count : 0;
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
    if (CURLcode rc = global_init(); rc != CURLE_OK) {
      return fail(ErrorKind::network,
                  std::string{"could not initialise libcurl: "} + curl_easy_strerror(rc));
    }
    Easy easy{curl_easy_init()};
    if (!easy) return fail(ErrorKind::network, "could not create an HTTP request");
    CURL* h = easy.get();
    HeaderList headers;
    for (const auto& header : request.headers) {
      std::string line = header.name + ": " + header.value;
      curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
      if (grown == nullptr) return fail(ErrorKind::network, "could not build the request headers");
      (void)headers.release();
      headers.reset(grown);
    }
    ProxyChoice proxy = proxy_for_request(request.url);
    curl_blob roots{roots_.data(), roots_.size(), CURL_BLOB_NOCOPY};
    char error_text[CURL_ERROR_SIZE] = "";
    Transfer transfer{handler, {}, false, false, std::nullopt, nullptr};

    OptionSetter o{h};
    QUILLMAR_SET(o, CURLOPT_URL, request.url.c_str());
    QUILLMAR_SET(o, CURLOPT_HTTPGET, 1L);
    QUILLMAR_SET(o, CURLOPT_HTTPHEADER, headers.get());
    QUILLMAR_SET(o, CURLOPT_USERAGENT, request.user_agent.c_str());
    QUILLMAR_SET(o, CURLOPT_NOSIGNAL, 1L);
    QUILLMAR_SET(o, CURLOPT_ERRORBUFFER, error_text);
    QUILLMAR_SET(o, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address is never downgraded by a redirect.
    QUILLMAR_SET(o, CURLOPT_FOLLOWLOCATION, 1L);
    QUILLMAR_SET(o, CURLOPT_MAXREDIRS, 10L);
    QUILLMAR_SET(o, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // The compiled-in roots alone: the library's built-in bundle and folder are emptied.
    QUILLMAR_CLEAR(o, CURLOPT_CAINFO);
    QUILLMAR_CLEAR(o, CURLOPT_CAPATH);
    QUILLMAR_SET(o, CURLOPT_CAINFO_BLOB, &roots);
    QUILLMAR_CLEAR(o, CURLOPT_PROXY_CAINFO);
    QUILLMAR_CLEAR(o, CURLOPT_PROXY_CAPATH);
    QUILLMAR_SET(o, CURLOPT_PROXY_CAINFO_BLOB, &roots);
    // "" turns curl's own reading of the environment off; the choice above replaces it.
    QUILLMAR_SET(o, CURLOPT_PROXY, proxy.proxy.c_str());
    if (!proxy.no_proxy.empty()) QUILLMAR_SET(o, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    QUILLMAR_SET(o, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // A dead server that keeps the connection open would otherwise hold the task for ever.
    QUILLMAR_SET(o, CURLOPT_LOW_SPEED_LIMIT, 1L);
    QUILLMAR_SET(o, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall_limit_.count()));
    QUILLMAR_SET(o, CURLOPT_HEADERFUNCTION, on_header);
    QUILLMAR_SET(o, CURLOPT_HEADERDATA, &transfer);
    QUILLMAR_SET(o, CURLOPT_WRITEFUNCTION, on_body);
    QUILLMAR_SET(o, CURLOPT_WRITEDATA, &transfer);
    if (o.refused()) {
      return fail(ErrorKind::network,
                  "error sending request for url (" + request.url + "): " + *o.refused());
    }

    CURLcode rc = curl_easy_perform(h);
    if (transfer.thrown) std::rethrow_exception(transfer.thrown);
    if (transfer.failure) return std::unexpected(*transfer.failure);
    if (transfer.skipped) return transfer.head;
    if (rc != CURLE_OK) {
      std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(rc);
      return fail(ErrorKind::network,
                  "error sending request for url (" + request.url + "): " + detail);
    }
    if (!transfer.head_delivered) {
      long status = 0;
      if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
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
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace quillmar::platform
