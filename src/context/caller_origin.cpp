#include "context/caller_origin.h"

#include <algorithm>

namespace quillmar::context {
namespace {

constexpr std::string_view kLoopbackDomain = ".localhost";

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

// A registered scheme's pages are served from "<scheme>.localhost". Testing the whole host, not
// just its first label, keeps "quillmar-ipc.example.com" a remote page.
bool is_registered_scheme_host(std::string_view host, const CallerRules& rules) {
  if (!host.ends_with(kLoopbackDomain)) return false;
  auto label = host.substr(0, host.size() - kLoopbackDomain.size());
  return std::ranges::any_of(rules.registered_schemes,
                             [&](const std::string& scheme) { return label == scheme; });
}

}  // namespace

CallerOrigin classify_caller(const base::Url& page, const CallerRules& rules) {
  bool own_content =
      is_web_scheme(page.scheme()) &&
      (page.host() == rules.content_host || is_registered_scheme_host(page.host(), rules));
  return CallerOrigin{own_content ? Caller::local : Caller::remote, page.href(), page};
}

CallerOrigin classify_caller(std::string_view page_address, const CallerRules& rules) {
  auto page = base::Url::parse(page_address);
  if (!page) return CallerOrigin{Caller::remote, std::string{page_address}};
  return classify_caller(*page, rules);
}

}  // namespace quillmar::context
