#pragma once

#include <optional>
#include <string_view>

#include "context/caller_origin.h"

namespace quillmar::framework {

// Who called, from what the engine reported: `request_origin` is the request's Origin header
// (absent, "null" or an origin), `webview_uri` the web view's current top-level address. A
// frame of the top-level origin calls with the full top-level address; a frame of another
// origin is classified by its own origin; an opaque or missing origin is a remote caller whose
// address no pattern matches.
context::CallerOrigin classify_caller(std::optional<std::string_view> request_origin,
                                      std::string_view webview_uri);

}  // namespace quillmar::framework
