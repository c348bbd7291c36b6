#include "framework/caller_classification.h"

#include <string>

#include "base/url.h"

namespace quillmar::framework {
namespace {

// This platform serves no content of its own: the program carries no pages, and custom schemes
// are never reachable as http(s) hosts here, so no address is the framework's own content and
// every caller is remote. The host-label rule some platforms need for custom schemes would let
// any site named like a scheme call as local, so it is not applied.
bool is_own_content(const base::Url&) {
  return false;
}

}  // namespace

CallerOrigin classify_caller(std::optional<std::string_view> request_origin,
                             std::string_view webview_uri) {
  if (!request_origin || request_origin->empty() || *request_origin == "null") {
    return CallerOrigin{Caller::remote, ""};
  }
  auto origin = base::Url::parse(*request_origin);
  if (!origin || origin->origin() == "null") return CallerOrigin{Caller::remote, ""};
  auto top = base::Url::parse(webview_uri);
  if (top && top->origin() == origin->origin()) {
    return CallerOrigin{is_own_content(*top) ? Caller::local : Caller::remote, top->href()};
  }
  return CallerOrigin{is_own_content(*origin) ? Caller::local : Caller::remote, origin->href()};
}

}  // namespace quillmar::framework
