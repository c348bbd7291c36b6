// Reads bridge requests from WebKit without blocking the main thread and writes the answers.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/bridge_body.h"
#include "platform/gtk/gobject_ref.h"
#include "platform/gtk/window_gtk.h"

namespace quillmar::platform::gtk {
namespace {

// Size asked of each asynchronous read when the body stream cannot be polled; a pollable body is
// read through the 64 KiB buffer of read_ready instead.
constexpr gsize kReadChunk = 256 * 1024;

// One request while its body is read. Ownership passes as a raw pointer through a GLib callback
// and is taken back into a unique_ptr there, until hand_over consumes it.
struct PendingRequest {
  GObjectRef<WebKitURISchemeRequest> request;
  GObjectRef<GInputStream> body;
  BridgeHttpRequest message;
  BridgeRequestHandler handler;
};

// Answers `request` with `response`: the body becomes a memory stream, and the status, content
// type and headers go on a WebKit response.
void finish(GObjectRef<WebKitURISchemeRequest> request, BridgeHttpResponse response) {
  // The vector moves to the heap so the GBytes can point at its data without copying; the free
  // function deletes it when the last reference to the bytes goes.
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  // The stream keeps its own reference to the bytes, so this one can be dropped at once.
  g_bytes_unref(bytes);
  auto answer = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // An empty content type leaves the response without one; the other headers are appended, so a
  // name repeated in response.headers is sent repeatedly.
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  }
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request.get(), answer.get());
}

// The lambda keeps its own reference to the WebKit request, so the request lives until the handler
// answers even though `pending` is freed when this returns.
void hand_over(std::unique_ptr<PendingRequest> pending) {
  auto request = pending->request;
  pending->handler(std::move(pending->message), [request](BridgeHttpResponse response) {
    finish(request, std::move(response));
  });
}

void read_more(std::unique_ptr<PendingRequest> pending);

// An empty token matches nothing, so with no token every request counts as not sent by the bridge
// script.
bool sent_by_bridge_script(const HttpHeaders& headers, const std::string& token) {
  auto sent = find_header(headers, kBridgeTokenHeader);
  return !token.empty() && sent && *sent == token;
}

// Adds a chunk; false when the request has been handed over (the body passed the limit).
bool take(std::unique_ptr<PendingRequest>& pending, std::span<const std::uint8_t> chunk) {
  if (append_bridge_body(pending->message, chunk)) return true;
  hand_over(std::move(pending));
  return false;
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the request that read_more released into the callback.
  std::unique_ptr<PendingRequest> pending(static_cast<PendingRequest*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!chunk) {
    pending->message.body_error = error ? error->message : "read failed";
    if (error) g_error_free(error);
    hand_over(std::move(pending));
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
  // A zero-byte chunk is the end of the body. `more` is false then, or when take has already
  // handed the request over, so at most one of the two calls below acts.
  bool more = size != 0 && take(pending, {bytes, size});
  g_bytes_unref(chunk);
  if (size == 0) return hand_over(std::move(pending));
  if (more) read_more(std::move(pending));
}

// Takes in what a pollable body holds without waiting; false when the body is complete or
// failed (the request has then been handed over), true when it must wait for more.
bool read_ready(std::unique_ptr<PendingRequest>& pending) {
  // Called only where read_more found the stream pollable.
  auto* stream = G_POLLABLE_INPUT_STREAM(pending->body.get());
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    GError* error = nullptr;
    gssize count =
        g_pollable_input_stream_read_nonblocking(stream, buffer, sizeof buffer, nullptr, &error);
    // Nothing more can be read now: the caller keeps the request and waits for the stream to
    // become readable.
    if (count < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      g_error_free(error);
      return true;
    }
    if (count < 0) {
      pending->message.body_error = error ? error->message : "read failed";
      if (error) g_error_free(error);
      hand_over(std::move(pending));
      return false;
    }
    if (count == 0) {
      hand_over(std::move(pending));
      return false;
    }
    if (!take(pending, {buffer, static_cast<std::size_t>(count)})) return false;
  }
}

// Source callback: the request goes back to the source by release while it must still wait, and
// the source is removed once the request has been handed over.
gboolean on_readable(GObject*, gpointer data) {
  std::unique_ptr<PendingRequest> pending(static_cast<PendingRequest*>(data));
  if (read_ready(pending)) {
    pending.release();
    return G_SOURCE_CONTINUE;
  }
  return G_SOURCE_REMOVE;
}

// Reads the rest of the body. A pollable stream is drained at once and then watched by a GSource;
// any other stream is read in chunks of kReadChunk by asynchronous reads chained through on_chunk.
void read_more(std::unique_ptr<PendingRequest> pending) {
  auto* stream = pending->body.get();
  if (G_IS_POLLABLE_INPUT_STREAM(stream) &&
      g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream))) {
    // The body may already be complete, so it is read before any source is made.
    if (!read_ready(pending)) return;
    GSource* source =
        g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(stream), nullptr);
    g_source_set_callback(source, G_SOURCE_FUNC(on_readable), pending.release(), nullptr);
    g_source_attach(source, nullptr);
    // The main context keeps the attached source, and the request pointer stays with it until
    // on_readable removes it.
    g_source_unref(source);
    return;
  }
  g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, on_chunk,
                                  pending.release());
}

}  // namespace

// Builds a message from the WebKit request and hands it to the window's bridge handler. The body
// is read first only when the request carries the bridge token and refuse_announced_body does not
// turn it down.
void WindowGtk::receive_bridge_request(WebKitURISchemeRequest* request) {
  auto pending = std::make_unique<PendingRequest>();
  pending->request = GObjectRef<WebKitURISchemeRequest>::share(request);
  pending->handler = options_.on_bridge_request;
  auto& message = pending->message;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request without a method counts as GET.
  message.method = method ? method : "GET";
  message.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // Every header is copied in the engine's order; a repeated name stays as separate entries.
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer list) {
          static_cast<HttpHeaders*>(list)->emplace_back(name, value);
        },
        &message.headers);
  }
  message.window_label = label();
  message.webview_label = webview_label();
  message.webview_uri = webview_uri();
  if (!sent_by_bridge_script(message.headers, options_.bridge_token)) {
    // The engine fails on its own when asked for a body that holds a Blob, which any page's
    // fetch may send; only the bridge script's bodies are known to be text or bytes.
    message.body_error = "the request was not sent by the page bridge";
    hand_over(std::move(pending));
    return;
  }
  if (refuse_announced_body(message)) {
    hand_over(std::move(pending));
    return;
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // No body: the message goes to the handler with an empty body.
  if (!body) {
    hand_over(std::move(pending));
    return;
  }
  // From here on the stream is owned, since WebKit returns it with a new reference.
  pending->body = GObjectRef<GInputStream>::adopt(body);
  read_more(std::move(pending));
}

}  // namespace quillmar::platform::gtk
