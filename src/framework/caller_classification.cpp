#include "framework/caller_classification.h"

#include <string>

#include "base/url.h"

namespace quillmar::framework {

context::CallerOrigin classify_caller(std::optional<std::string_view> request_origin,
                                      std::string_view webview_uri) {
  if (!request_origin || request_origin->empty() || *request_origin == "null") {
    return context::CallerOrigin{context::Caller::remote, ""};
  }
  auto origin = base::Url::parse(*request_origin);
  if (!origin || origin->origin() == "null")
    return context::CallerOrigin{context::Caller::remote, ""};
  // The engine reports only the calling frame's origin; the top-level page's full address is
  // used when the call comes from that origin, so patterns see its path too.
  auto top = base::Url::parse(webview_uri);
  const base::Url& page = top && top->origin() == origin->origin() ? *top : *origin;
  return context::classify_caller(page, context::CallerRules{});
}

}  // namespace quillmar::framework
