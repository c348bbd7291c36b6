#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "context/access_authority.h"
#include "context/access_table.h"
#include "context/caller_origin.h"
#include "framework/invocation.h"
#include "framework/plugin_set.h"
#include "framework/responder.h"

namespace quillmar::framework {

// The access test the router asks; in the program it is the context's AccessAuthority.
struct AccessGate {
  std::function<Result<std::vector<context::AccessEntry>>(
      std::string_view key, std::string_view window_label, std::string_view webview_label,
      const context::CallerOrigin& origin)>
      resolve;
  std::function<bool()> has_app_catalogue;

  static AccessGate of(const context::AccessAuthority& authority);
};

struct CommandCall {
  std::string key;
  Result<InvokeBody> body;  // an error is answered once the access test has admitted the call
  Headers headers;
  std::string window_label;
  std::string webview_label;
  context::CallerOrigin origin;
};

// The road of one page command: the access test (every "plugin:" key but the channel plugin's
// "fetch"), the body, the plugin of that name, then its handler; a key without "plugin:" names an
// application command, and the application has none.
void route_command(const AccessGate& gate, const PluginSet& plugins, ApplicationHandle handle,
                   CommandCall call, Responder responder);

}  // namespace quillmar::framework
