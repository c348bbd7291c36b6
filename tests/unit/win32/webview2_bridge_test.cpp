// The bridge's side of the WebView2 resource event, against engine objects of the test's own:
// the answers the page gets (their headers above all) and when the engine's objects are let go.
#include "platform/win32/webview2_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/utf16.h"

namespace quillmar::platform::win32 {
namespace {

// The engine's interfaces have no destructor slot; these objects are never deleted through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

#define STUB(name)                            \
  HRESULT STDMETHODCALLTYPE name() override { \
    return E_NOTIMPL;                         \
  }

// References are counted, never acted on: the test owns every object. Starts with the one
// reference the engine keeps for itself.
template <class Interface>
class Counted : public Interface {
 public:
  // Every query fails and nulls the out pointer, so interfaces can only be reached through the
  // typed getters, which hand out the test's member objects.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // References are only counted and never delete anything. Every object is a member, a local or
  // held by a unique_ptr. The count can therefore be read after the bridge has let go.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  // Atomic because a reply can be dropped on another thread, as the second test does, and its
  // Release calls then run there. The starting 1 stands for the engine's own reference: after the
  // bridge is done, each count must be back at exactly 1.
  std::atomic<ULONG> references{1};
};

// Returns a NUL-terminated wide copy in COM task memory, the allocator for out strings a COM
// caller frees. The size + 1 keeps the terminator: "POST" takes 5 wide characters, 10 bytes.
LPWSTR task_text(const std::string& text) {
  auto wide = to_utf16(text);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
  return copy;
}

// Adds a reference before handing out the address of a member object, as a COM getter does. The
// bridge's matching Release then brings the count back to where it was.
template <class T>
HRESULT lend(T& object, T** out) {
  object.AddRef();
  *out = &object;
  return S_OK;
}

// Walks the header list by index. For two headers, get_HasCurrentHeader gives TRUE at 0, MoveNext
// gives TRUE at 1, then FALSE at 2. From then on GetCurrentHeader returns E_FAIL.
class Iterator final : public Counted<wv2::ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit Iterator(HttpHeaders headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (at_ >= headers_.size()) return E_FAIL;
    *name = task_text(headers_[at_].first);
    *value = task_text(headers_[at_].second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    *has = ++at_ < headers_.size();
    return S_OK;
  }

 private:
  HttpHeaders headers_;
  std::size_t at_ = 0;
};

// Only GetIterator does anything: it lends the one iterator built from the page's headers.
class RequestHeaders final : public Counted<wv2::ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(HttpHeaders headers) : iterator_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR, LPWSTR*) override { return E_NOTIMPL; }
  STUB(slot4_GetHeaders)
  STUB(slot5_Contains)
  STUB(slot6_SetHeader)
  STUB(slot7_RemoveHeader)
  HRESULT STDMETHODCALLTYPE
  GetIterator(wv2::ICoreWebView2HttpHeadersCollectionIterator** out) override {
    return lend<wv2::ICoreWebView2HttpHeadersCollectionIterator>(iterator_, out);
  }

 private:
  Iterator iterator_;
};

// A fixed POST to a percent-encoded path on the IPC host, with no body.
class Request final : public Counted<wv2::ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(HttpHeaders headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = task_text("http://quillmar-ipc.localhost/plugin%3Afs%7Cexists");
    return S_OK;
  }
  STUB(slot4_put_Uri)
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = task_text("POST");
    return S_OK;
  }
  STUB(slot6_put_Method)
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = nullptr;
    return S_OK;
  }
  STUB(slot8_put_Content)
  HRESULT STDMETHODCALLTYPE get_Headers(wv2::ICoreWebView2HttpRequestHeaders** out) override {
    return lend<wv2::ICoreWebView2HttpRequestHeaders>(headers_, out);
  }

 private:
  RequestHeaders headers_;
};

// Keeps every appended header in call order as UTF-8 pairs, so a test can compare both the exact
// list and its order.
class ResponseHeaders final : public Counted<wv2::ICoreWebView2HttpResponseHeaders> {
 public:
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override {
    appended.emplace_back(to_utf8(name), to_utf8(value));
    return S_OK;
  }
  STUB(slot4_Contains)
  STUB(slot5_GetHeader)
  STUB(slot6_GetHeaders)
  STUB(slot7_GetIterator)

  HttpHeaders appended;
};

// Holds the status passed to CreateWebResourceResponse; the status getters stay stubs, so tests
// read the field directly.
class Response final : public Counted<wv2::ICoreWebView2WebResourceResponse> {
 public:
  explicit Response(int status_code) : status(status_code) {}
  STUB(slot3_get_Content)
  STUB(slot4_put_Content)
  HRESULT STDMETHODCALLTYPE get_Headers(wv2::ICoreWebView2HttpResponseHeaders** out) override {
    return lend<wv2::ICoreWebView2HttpResponseHeaders>(headers, out);
  }
  STUB(slot6_get_StatusCode)
  STUB(slot7_put_StatusCode)
  STUB(slot8_get_ReasonPhrase)
  STUB(slot9_put_ReasonPhrase)

  int status;
  ResponseHeaders headers;
};

// Makes and owns each response the bridge asks for. With refuse_bodies set, any request that comes
// with a body stream fails with E_OUTOFMEMORY, while bodiless ones still succeed.
class Environment final : public Counted<wv2::ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR, LPCWSTR,
                            wv2::ICoreWebView2WebResourceResponse** out) override {
    *out = nullptr;
    if (content && refuse_bodies) return E_OUTOFMEMORY;
    // unique_ptr keeps each Response at a fixed address even as the vector grows, so the raw
    // pointer put_Response stores stays valid.
    made.push_back(std::make_unique<Response>(status));
    return lend<wv2::ICoreWebView2WebResourceResponse>(*made.back(), out);
  }
  STUB(slot5_get_BrowserVersionString)
  STUB(slot6_add_NewBrowserVersionAvailable)
  STUB(slot7_remove_NewBrowserVersionAvailable)

  bool refuse_bodies = false;
  std::vector<std::unique_ptr<Response>> made;
};

// Counts Complete calls; the timing test expects exactly one.
class Deferral final : public Counted<wv2::ICoreWebView2Deferral> {
 public:
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completed;
    return S_OK;
  }
  int completed = 0;
};

// has_request and defers turn the two getters into failures, each driving a different fallback in
// the bridge.
class Args final : public Counted<wv2::ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit Args(HttpHeaders headers) : request(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Request(wv2::ICoreWebView2WebResourceRequest** out) override {
    if (!has_request) return E_FAIL;
    return lend<wv2::ICoreWebView2WebResourceRequest>(request, out);
  }
  STUB(slot4_get_Response)
  HRESULT STDMETHODCALLTYPE put_Response(wv2::ICoreWebView2WebResourceResponse* given) override {
    // Stored without taking a reference, so the counts checked later hold only what the bridge
    // itself took. The cast is sound only because every response here is made by Environment.
    response = static_cast<Response*>(given);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(wv2::ICoreWebView2Deferral** out) override {
    if (!defers) return E_FAIL;
    return lend<wv2::ICoreWebView2Deferral>(deferral, out);
  }
  STUB(slot7_get_ResourceContext)

  Request request;
  Deferral deferral;
  Response* response = nullptr;
  bool has_request = true;
  bool defers = true;
};

#undef STUB
#pragma GCC diagnostic pop

// The Origin here is what the answers echo back in Access-Control-Allow-Origin.
const HttpHeaders kPageRequest = {{"Origin", "https://app.example"},
                                  {"Content-Type", "application/json"}};

// The reply the handler gives in both tests: a 200 with a four-byte JSON body and its own CORS
// headers.
BridgeHttpResponse framework_answer() {
  BridgeHttpResponse answer;
  answer.status = 200;
  answer.content_type = "application/json";
  answer.body = {'t', 'r', 'u', 'e'};
  answer.headers = {{"Access-Control-Allow-Origin", "https://app.example"},
                    {"Access-Control-Expose-Headers", "Content-Type"},
                    {"Vary", "Origin"}};
  return answer;
}

// Each case checks that the page still gets an answer, and which headers it carries. The
// framework's answer gets its Content-Type first, then its headers. Failures get a 500 with only
// the three CORS headers.
TEST(WebView2Bridge, EveryAnswerCarriesTheHeadersThatLetThePageReadIt) {
  const HttpHeaders cors = {{"Access-Control-Allow-Origin", "https://app.example"},
                            {"Access-Control-Expose-Headers", "Content-Type"},
                            {"Vary", "Origin"}};
  HttpHeaders answered = cors;
  answered.insert(answered.begin(), {"Content-Type", "application/json"});
  struct Case {
    const char* name;
    bool has_request;
    bool defers;
    bool refuse_bodies;
    int status;
    HttpHeaders headers;
  };
  // The last case cannot read the request, so no Origin is known and the origin header falls back
  // to "*".
  const Case cases[] = {
      {"the framework's answer", true, true, false, 200, answered},
      {"no body stream for the answer", true, true, true, 500, cors},
      {"no deferral to answer later", true, false, false, 500, cors},
      {"no request to read: no Origin known",
       false,
       true,
       false,
       500,
       {{"Access-Control-Allow-Origin", "*"},
        {"Access-Control-Expose-Headers", "Content-Type"},
        {"Vary", "Origin"}}},
  };
  // A fresh environment and fresh arguments per case, so neither responses nor reference counts
  // carry over between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment;
    environment.refuse_bodies = c.refuse_bodies;
    Args args(kPageRequest);
    args.has_request = c.has_request;
    args.defers = c.defers;
    receive_bridge_request(&environment, &args, {"main", "https://app.example/"},
                           [](BridgeHttpRequest, BridgeReply reply) { reply(framework_answer()); });
    ASSERT_NE(args.response, nullptr);
    EXPECT_EQ(args.response->status, c.status);
    EXPECT_EQ(args.response->headers.appended, c.headers);
  }
}

// Here the handler keeps the reply instead of answering at once, as a handler that answers later
// would.
TEST(WebView2Bridge, TheEnginesObjectsAreLetGoOnTheAnsweringThreadRightAfterComplete) {
  Environment environment;
  Args args(kPageRequest);
  BridgeReply kept;
  std::optional<BridgeHttpRequest> received;
  receive_bridge_request(&environment, &args, {"main", "https://app.example/"},
                         [&](BridgeHttpRequest request, BridgeReply reply) {
                           received = std::move(request);
                           kept = std::move(reply);
                         });
  ASSERT_TRUE(received);
  EXPECT_EQ(received->method, "POST");
  EXPECT_EQ(received->headers, kPageRequest);
  // While the answer is pending, the bridge holds at least one reference beyond the engine's.
  EXPECT_GT(args.references, 1u) << "the pending answer holds the event's arguments";

  // Answering completes the deferral once. It also lets go of the arguments, the deferral and the
  // environment, all before this call returns.
  kept(framework_answer());
  EXPECT_EQ(args.deferral.completed, 1);
  // Only the engine's own references remain, though the reply, which a worker may hold, lives on.
  EXPECT_EQ(args.references, 1u);
  EXPECT_EQ(args.deferral.references, 1u);
  EXPECT_EQ(environment.references, 1u);
  // Dropping the reply on another thread must release nothing more: every count stays at 1.
  std::thread([reply = std::move(kept)]() mutable { reply = nullptr; }).join();
  EXPECT_EQ(args.references, 1u);
  EXPECT_EQ(environment.references, 1u);
}

}  // namespace
}  // namespace quillmar::platform::win32
