/*
 * Hands an address to the desktop's default handler through GIO, and turns a launch failure into
 * an open error that names the address and carries GIO's message.
 */
#include <gio/gio.h>

#include "platform/link_opener.h"

namespace quillmar::platform {

Result<void> open_in_default_application(const std::string& address) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return {};
  std::string message = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return fail(ErrorKind::open, "failed to open " + address + ": " + message);
}

}  // namespace quillmar::platform
