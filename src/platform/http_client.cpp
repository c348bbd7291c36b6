/*
 * Implements the case-blind header lookup of a response head, and chooses a proxy from environment
 * variables.
 */
#include "platform/http_client.h"

#include "platform/http_headers.h"

namespace quillmar::platform {
namespace {

std::string first_set(const EnvironmentLookup& lookup, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // A variable set to an empty value counts as unset, so the next name is tried.
    if (auto value = lookup(name); value && !value->empty()) return *value;
  }
  return {};
}

}  // namespace

std::optional<std::string_view> HttpResponseHead::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (same_ignoring_ascii_case(h.name, name)) return std::string_view{h.value};
  }
  return std::nullopt;
}

ProxyChoice proxy_from_environment(std::string_view scheme, const EnvironmentLookup& lookup) {
  ProxyChoice choice;
  if (scheme == "https") choice.proxy = first_set(lookup, {"https_proxy", "HTTPS_PROXY"});
  if (scheme == "http") choice.proxy = first_set(lookup, {"http_proxy", "HTTP_PROXY"});
  // A scheme without variables of its own, such as ftp, uses all_proxy alone.
  if (choice.proxy.empty()) choice.proxy = first_set(lookup, {"all_proxy", "ALL_PROXY"});
  // The exception list is read only when some proxy was chosen.
  if (!choice.proxy.empty()) choice.no_proxy = first_set(lookup, {"no_proxy", "NO_PROXY"});
  return choice;
}

}  // namespace quillmar::platform
