/*
 * Decides which proxy, if any, one request should use, from Internet Settings values that were
 * already read. A disabled setting, or a host matched by the override list, gives a default
 * ProxyChoice. Otherwise server_for picks a server for the scheme from the server list. Both lists
 * are split by entries_of into views of the caller's strings, which are used only during the call;
 * matches_wildcard tests override entries against the host.
 */
#include "platform/win32/internet_settings.h"

#include <vector>

namespace quillmar::platform::win32 {
namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_separator(char c) {
  return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits on runs of ';' and whitespace and skips empty pieces, so " ;a; b;;" gives "a" and "b".
std::vector<std::string_view> entries_of(std::string_view list) {
  std::vector<std::string_view> entries;
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && is_separator(list[at])) ++at;
    std::size_t end = at;
    while (end < list.size() && !is_separator(list[end])) ++end;
    if (end > at) entries.push_back(list.substr(at, end - at));
    at = end;
  }
  return entries;
}

// "*" matches any run, every other character itself without regard to ASCII case.
bool matches_wildcard(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // Each later mismatch brings control back to this star: it takes one more text character and
      // matching restarts just after it.
      star = p++;
      resume = t;
    } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Example: "*.ex" against "a.ex". The star first takes nothing and fails on 'a', then takes
      // "a", and ".ex" matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool bypassed(std::string_view host, std::string_view override_list) {
  // An empty host never bypasses, even for "<local>" or a bare "*".
  if (host.empty()) return false;
  for (std::string_view entry : entries_of(override_list)) {
    if (entry == "<local>") {
      // A host with a colon, such as an IPv6 literal, is not counted as local either.
      if (host.find('.') == std::string_view::npos && host.find(':') == std::string_view::npos) {
        return true;
      }
      continue;
    }
    if (auto scheme_end = entry.find("://"); scheme_end != std::string_view::npos) {
      entry.remove_prefix(scheme_end + 3);
    }
    if (matches_wildcard(entry, host)) return true;
  }
  return false;
}

// One server for every protocol ("host:port"), or one per protocol ("https=host:port;...").
std::string server_for(std::string_view scheme, std::string_view servers) {
  std::string socks;
  bool per_protocol = false;
  for (std::string_view entry : entries_of(servers)) {
    auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      // A bare entry is the one server for every protocol only if no "protocol=" entry came before
      // it; after one, bare entries are skipped.
      if (!per_protocol) return std::string{entry};
      continue;
    }
    per_protocol = true;
    std::string protocol;
    // Only the protocol name is lowered, so scheme must already be lower case to match.
    for (char c : entry.substr(0, equals)) protocol += lower(c);
    std::string_view server = entry.substr(equals + 1);
    if (server.empty()) continue;
    if (protocol == scheme) return std::string{server};
    // A SOCKS server serves the protocols that have no server of their own.
    if (protocol == "socks" && socks.empty()) {
      socks = server.find("://") == std::string_view::npos ? "socks4://" + std::string{server}
                                                           : std::string{server};
    }
  }
  // Empty when neither the scheme nor SOCKS has a server.
  return socks;
}

}  // namespace

ProxyChoice proxy_from_internet_settings(std::string_view scheme, std::string_view host,
                                         const InternetSettings& settings) {
  ProxyChoice choice;
  if (!settings.proxy_enabled || bypassed(host, settings.proxy_override)) return choice;
  // Can still be empty when the list names no server for this scheme.
  choice.proxy = server_for(scheme, settings.proxy_server);
  return choice;
}

}  // namespace quillmar::platform::win32
