// Bridge requests on WebView2: the page's POST to the bridge host is caught by a resource filter,
// read here, and answered with a response the runtime hands to the page; nothing goes out.
#include "platform/win32/webview2_bridge.h"

#include <shlwapi.h>

#include <memory>

#include "platform/bridge_body.h"
#include "platform/bridge_cors.h"
#include "platform/win32/system_error_text.h"

namespace quillmar::platform::win32 {
namespace {

struct PendingAnswer {
  ComPtr<wv2::ICoreWebView2Environment> environment;
  ComPtr<wv2::ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<wv2::ICoreWebView2Deferral> deferral;
};

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 204:
      return L"No Content";
    case 400:
      return L"Bad Request";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    case 413:
      return L"Payload Too Large";
    case 500:
      return L"Internal Server Error";
    default:
      return L"";
  }
}

HttpHeaders read_headers(wv2::ICoreWebView2WebResourceRequest& request) {
  HttpHeaders headers;
  ComPtr<wv2::ICoreWebView2HttpRequestHeaders> all;
  ComPtr<wv2::ICoreWebView2HttpHeadersCollectionIterator> each;
  if (FAILED(request.get_Headers(all.out())) || !all || FAILED(all->GetIterator(each.out())) ||
      !each) {
    return headers;
  }
  BOOL has = FALSE;
  while (SUCCEEDED(each->get_HasCurrentHeader(&has)) && has) {
    CoTaskString name, value;
    if (SUCCEEDED(each->GetCurrentHeader(name.out(), value.out()))) {
      headers.emplace_back(name.utf8(), value.utf8());
    }
    BOOL more = FALSE;
    if (FAILED(each->MoveNext(&more)) || !more) break;
  }
  return headers;
}

// The body, read whole up to the bridge's limit; one announced larger is not read at all.
void read_body(wv2::ICoreWebView2WebResourceRequest& request, BridgeHttpRequest& message) {
  if (refuse_announced_body(message)) return;
  ComPtr<IStream> content;
  if (FAILED(request.get_Content(content.out())) || !content) return;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    ULONG count = 0;
    HRESULT read = content->Read(buffer, sizeof buffer, &count);
    if (FAILED(read)) {
      message.body_error = "read failed (" + hresult_text(read) + ")";
      return;
    }
    if (count == 0) return;
    if (!append_bridge_body(message, {buffer, count})) return;
  }
}

void append_headers(wv2::ICoreWebView2WebResourceResponse& web_response,
                    const std::string& content_type, const HttpHeaders& extra) {
  ComPtr<wv2::ICoreWebView2HttpResponseHeaders> headers;
  if (FAILED(web_response.get_Headers(headers.out())) || !headers) return;
  if (!content_type.empty()) {
    headers->AppendHeader(L"Content-Type", to_utf16(content_type).c_str());
  }
  for (const auto& [name, value] : extra) {
    headers->AppendHeader(to_utf16(name).c_str(), to_utf16(value).c_str());
  }
}

// Every answer, the fallbacks too, carries the answer's headers: without the CORS ones the page
// would see an opaque network error instead of the status.
void respond(wv2::ICoreWebView2Environment& environment,
             wv2::ICoreWebView2WebResourceRequestedEventArgs& args,
             const BridgeHttpResponse& response) {
  // The stream copies the bytes, so the response owns its body once made.
  ComPtr<IStream> body = ComPtr<IStream>::adopt(
      SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size())));
  ComPtr<wv2::ICoreWebView2WebResourceResponse> web_response;
  bool made = body && SUCCEEDED(environment.CreateWebResourceResponse(
                          body.get(), response.status, reason_phrase(response.status), L"",
                          web_response.out()));
  if (!made) {
    // Without a body stream the page still gets an answer: a bare server error.
    environment.CreateWebResourceResponse(nullptr, 500, reason_phrase(500), L"",
                                          web_response.out());
  }
  if (!web_response) return;
  append_headers(*web_response, made ? response.content_type : std::string{}, response.headers);
  args.put_Response(web_response.get());
}

// Runs on the main thread, where the engine's objects must also be released: the worker that
// produced the answer may hold the last copy of `pending` and must find nothing in it.
void answer(PendingAnswer& pending, const BridgeHttpResponse& response) {
  if (!pending.deferral) return;
  respond(*pending.environment, *pending.args, response);
  pending.deferral->Complete();
  pending.deferral.reset();
  pending.args.reset();
  pending.environment.reset();
}

// Answers at once: a request the host leaves unanswered would go on to the loopback address.
void refuse(wv2::ICoreWebView2Environment& environment,
            wv2::ICoreWebView2WebResourceRequestedEventArgs& args,
            const HttpHeaders& request_headers) {
  BridgeHttpResponse refusal;
  refusal.status = 500;
  add_bridge_cors_headers(refusal, request_headers);
  respond(environment, args, refusal);
}

}  // namespace

void receive_bridge_request(wv2::ICoreWebView2Environment* environment,
                            wv2::ICoreWebView2WebResourceRequestedEventArgs* args,
                            BridgeOrigin origin, const BridgeRequestHandler& handler) {
  ComPtr<wv2::ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.out())) || !request) return refuse(*environment, *args, {});
  BridgeHttpRequest message;
  CoTaskString uri, method;
  request->get_Uri(uri.out());
  request->get_Method(method.out());
  message.uri = uri.utf8();
  message.method = method.utf8();
  message.headers = read_headers(*request);
  read_body(*request, message);
  message.window_label = origin.window_label;
  message.webview_label = std::move(origin.window_label);
  message.webview_uri = std::move(origin.webview_uri);

  auto pending = std::make_shared<PendingAnswer>();
  if (FAILED(args->GetDeferral(pending->deferral.out())) || !pending->deferral) {
    return refuse(*environment, *args, message.headers);
  }
  pending->environment = ComPtr<wv2::ICoreWebView2Environment>::share(environment);
  pending->args = ComPtr<wv2::ICoreWebView2WebResourceRequestedEventArgs>::share(args);
  handler(std::move(message),
          [pending](BridgeHttpResponse response) { answer(*pending, response); });
}

}  // namespace quillmar::platform::win32
