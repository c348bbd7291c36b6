/*
 * Connects a handler to a web view's TLS-error signal that lets a page load when its certificate
 * verifies against one extra root for the failing host. On success the certificate is allowed for
 * that host in the view's web context and the address is loaded again. Otherwise the handler
 * returns FALSE, and WebKit's own error handling goes on.
 */
#include "platform/gtk/tls_trust_gtk.h"

#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ref.h"

namespace quillmar::platform::gtk {
namespace {

gboolean on_tls_errors(WebKitWebView* view, gchar* failing_uri, GTlsCertificate* certificate,
                       GTlsCertificateFlags, gpointer data) {
  auto* root = static_cast<GTlsCertificate*>(data);
  GUri* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return FALSE;
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  // A URI with no port yields a negative value here, so the identity falls back to port 443.
  int port = g_uri_get_port(uri) > 0 ? g_uri_get_port(uri) : 443;
  g_uri_unref(uri);
  auto identity = GObjectRef<GSocketConnectable>::adopt(g_network_address_new(host.c_str(), port));
  // The peer must chain to the extra root and carry the host's name.
  if (g_tls_certificate_verify(certificate, identity.get(), root) != 0) return FALSE;
  webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                    host.c_str());
  webkit_web_view_load_uri(view, failing_uri);
  return TRUE;
}

}  // namespace

void trust_extra_root(WebKitWebView* view, const std::string& root_pem) {
  if (root_pem.empty()) return;
  GError* error = nullptr;
  GTlsCertificate* root = g_tls_certificate_new_from_pem(root_pem.c_str(), -1, &error);
  if (!root) {
    g_warning("extra root certificate unusable: %s", error->message);
    g_error_free(error);
    return;
  }
  // The handler owns the parsed root's reference, and the destroy notify drops it when the handler
  // is disconnected.
  g_signal_connect_data(
      view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), root,
      [](gpointer data, GClosure*) { g_object_unref(data); }, GConnectFlags{});
}

}  // namespace quillmar::platform::gtk
