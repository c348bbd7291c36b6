// The engine's floor: one window, one web view, the same page, and the least a native side can
// do to answer it, both as a script message with reply and as a POST to a custom scheme.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

// Drains and discards the request body so the POST is read in full, then replies with a fixed JSON
// string. The request's Origin header is echoed in Access-Control-Allow-Origin, or "*" when
// absent, so the page's cross-origin fetch can read the answer.
void answer_scheme(WebKitURISchemeRequest* request, gpointer) {
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    char buffer[4096];
    while (g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr) > 0) {
    }
    g_object_unref(body);
  }
  SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = in ? soup_message_headers_get_one(in, "Origin") : nullptr;
  // "/refused" answers like a refused command: status 400 with a JSON text.
  bool refused = std::strcmp(webkit_uri_scheme_request_get_path(request), "/refused") == 0;
  static const char kAnswer[] = "\"1.0.1\"";
  // The length excludes the terminating NUL. kAnswer is static, so it outlives the stream, and no
  // free function is passed.
  GInputStream* stream = g_memory_input_stream_new_from_data(kAnswer, sizeof kAnswer - 1, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kAnswer - 1);
  webkit_uri_scheme_response_set_status(response, refused ? 400 : 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/json");
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin ? origin : "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Replies to every "floor" message with the string "1.0.1", created in the sender's script
// context. Returning TRUE marks the message as answered.
gboolean answer_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "1.0.1");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// For any TLS load failure, allows that certificate for the address's host in the view's context
// and loads the same address again. This lets a page served with a local test certificate open.
gboolean trust_any(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                   GTlsCertificateFlags, gpointer) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                    g_uri_get_host(parsed));
  g_uri_unref(parsed);
  webkit_web_view_load_uri(view, uri);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything other than exactly one address argument prints usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_floor <address>\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  // The scheme is registered as secure and CORS-enabled, so a page on an https origin can POST to
  // it with fetch and read the reply.
  webkit_web_context_register_uri_scheme(context, "quillmar-ipc", answer_scheme, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "quillmar-ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "quillmar-ipc");
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // Registering with reply lets page script await the native answer; the handler is attached
  // through the "floor" detail of the signal.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::floor", G_CALLBACK(answer_message),
                   nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quillmar Ai");
  gtk_window_set_default_size(GTK_WINDOW(window), 1500, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", manager, nullptr));
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(trust_any), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  // Closing the window ends gtk_main, and main then returns 0.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
