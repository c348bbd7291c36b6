#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace quillmar::platform::gtk {

// Lets `view` load pages of a host whose certificate chains to `root_pem` (a variant's extra
// root); every other certificate error keeps the engine's refusal. Does nothing when empty.
void trust_extra_root(WebKitWebView* view, const std::string& root_pem);

}  // namespace quillmar::platform::gtk
