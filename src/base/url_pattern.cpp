/*
 * Compiles a URL pattern constructor string into eight components and matches URLs against them.
 * The protocol is compiled first, because whether it can match a special scheme decides how the
 * hostname, pathname and search pieces are canonicalised. Each component applies its canonicalizer
 * only to fixed pieces. Matching compares each component with the Url getter for the same part.
 */
#include "base/url_pattern.h"

#include "base/percent_encoding.h"
#include "base/url_host.h"
#include "base/url_path.h"

namespace quillmar::base {
namespace {

using url_detail::EncodeSet;
using url_pattern_detail::Canonicalizer;
using url_pattern_detail::PatternComponent;

constexpr std::array<std::string_view, url_pattern_detail::kPartCount> kPartNames = {
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp",   "file", "http",
                                                             "https", "ws",   "wss"};

Result<std::string> canonical_protocol(std::string_view value) {
  std::string out;
  for (char c : value) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.';
    if (!ok) return fail(ErrorKind::url, "invalid scheme character");
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
  }
  return out;
}

Result<std::string> canonical_userinfo(std::string_view value) {
  std::string out;
  url_detail::append_percent_encoded(out, value, EncodeSet::userinfo);
  return out;
}

Result<std::string> canonical_port(std::string_view value) {
  std::uint32_t port = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return fail(ErrorKind::url, "invalid port number");
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    if (port > 65535) return fail(ErrorKind::url, "invalid port number");
  }
  return std::to_string(port);
}

Canonicalizer hostname_canonicalizer(bool special) {
  return [special](std::string_view value) { return url_detail::parse_host(value, special); };
}

Canonicalizer pathname_canonicalizer(bool special) {
  return [special](std::string_view value) -> Result<std::string> {
    std::string out;
    if (!special) {
      url_detail::append_percent_encoded(out, value, EncodeSet::c0_control);
      return out;
    }
    // A piece without a leading "/" is canonicalised behind a throw-away "/-" segment, so that
    // "." and ".." at its start are not taken for path segments of their own.
    const bool leading_slash = value.starts_with('/');
    std::string input = leading_slash ? std::string{value.substr(1)} : "-" + std::string{value};
    url_detail::append_path(out, 0, input,
                            {.special = true, .file = false, .stop_at_query = false});
    if (leading_slash) return out;
    // "../x" becomes "-/../x". The ".." removes the "-" segment, leaving "/x" without the "/-"
    // prefix, so it is refused. "a/./b" gives "/-/a/b" and then "/a/b".
    if (!out.starts_with("/-")) {
      return fail(ErrorKind::url, "\"..\" steps above the start of the path");
    }
    return out.substr(2);
  };
}

Canonicalizer encoding_canonicalizer(EncodeSet set) {
  return [set](std::string_view value) -> Result<std::string> {
    std::string out;
    url_detail::append_percent_encoded(out, value, set);
    return out;
  };
}

// A wildcard protocol counts as special if it admits any special scheme, so "http*" and "*" both
// select special canonicalisation.
bool admits_special_scheme(const PatternComponent& protocol) {
  for (auto scheme : kSpecialSchemes) {
    if (protocol.matches(scheme)) return true;
  }
  return false;
}

Result<PatternComponent> compile_protocol(std::string_view text) {
  return PatternComponent::compile("protocol", text, canonical_protocol);
}

// Applies the component defaults to what the constructor string gave.
void fill_defaults(url_pattern_detail::PatternParts& parts) {
  using Part = url_pattern_detail::Part;
  auto& pathname = parts[static_cast<std::size_t>(Part::pathname)];
  if (!pathname || pathname->empty() || *pathname == "/") pathname = "*";
  for (auto part : {Part::search, Part::hash}) {
    auto& value = parts[static_cast<std::size_t>(part)];
    if (!value || value->empty()) value = "*";
  }
  for (auto& value : parts) {
    if (!value) value = "*";
  }
  const auto& protocol = *parts[static_cast<std::size_t>(Part::protocol)];
  auto& port = *parts[static_cast<std::size_t>(Part::port)];
  // The port is cleared only when the protocol is fixed text. With "https" and port "0443" the
  // canonical port is "443", which equals the default, so the port becomes "". A protocol such as
  // "http*" fails canonical_protocol, and its port is kept.
  auto lowered = canonical_protocol(protocol);
  if (lowered) {
    auto default_number = default_port(*lowered);
    auto canonical = canonical_port(port);
    if (default_number && canonical && *canonical == std::to_string(*default_number)) port.clear();
  }
}

}  // namespace

Result<UrlPattern> UrlPattern::compile(std::string_view constructor_string) {
  // Lets the constructor-string parser ask whether a protocol text would be special, using the
  // same compile-and-test as below.
  auto special_test = [](std::string_view protocol) -> Result<bool> {
    auto compiled = compile_protocol(protocol);
    if (!compiled) return std::unexpected(compiled.error());
    return admits_special_scheme(*compiled);
  };
  auto parts = url_pattern_detail::parse_constructor_string(constructor_string, special_test);
  if (!parts) return std::unexpected(parts.error());
  // Without a protocol, fill_defaults would replace it with "*", so a missing protocol is refused
  // before defaults are applied.
  if (!(*parts)[static_cast<std::size_t>(Part::protocol)]) {
    return fail(ErrorKind::url_pattern,
                "invalid URL pattern " + quoted(constructor_string) + ": it names no scheme");
  }
  fill_defaults(*parts);

  UrlPattern pattern;
  pattern.text_ = std::string{constructor_string};
  auto& protocol = pattern.components_[static_cast<std::size_t>(Part::protocol)];
  auto compiled_protocol = compile_protocol(*(*parts)[static_cast<std::size_t>(Part::protocol)]);
  if (!compiled_protocol) return std::unexpected(compiled_protocol.error());
  protocol = std::move(*compiled_protocol);
  // Computed once from the compiled protocol and baked into the hostname, pathname and search
  // canonicalizers.
  const bool special = admits_special_scheme(protocol);

  const std::array<Canonicalizer, url_pattern_detail::kPartCount> canonicalizers = {
      canonical_protocol,
      canonical_userinfo,
      canonical_userinfo,
      hostname_canonicalizer(special),
      canonical_port,
      pathname_canonicalizer(special),
      encoding_canonicalizer(special ? EncodeSet::special_query : EncodeSet::query),
      encoding_canonicalizer(EncodeSet::fragment)};
  // The loop starts at 1 because the protocol was already compiled above; the protocol entry in
  // canonicalizers is not used here.
  for (std::size_t i = 1; i < url_pattern_detail::kPartCount; ++i) {
    auto component = PatternComponent::compile(kPartNames[i], *(*parts)[i], canonicalizers[i]);
    if (!component) return std::unexpected(component.error());
    pattern.components_[i] = std::move(*component);
  }
  return pattern;
}

bool UrlPattern::matches(const Url& url) const {
  // Listed in the same order as kPartNames and components_. port_text is "" for a default port,
  // which is why fill_defaults clears default ports in the pattern.
  const std::array<std::string_view, url_pattern_detail::kPartCount> values = {
      url.scheme(),    url.username(), url.password(), url.host(),
      url.port_text(), url.pathname(), url.query(),    url.fragment()};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!components_[i].matches(values[i])) return false;
  }
  return true;
}

bool UrlPattern::matches(std::string_view address) const {
  auto url = Url::parse(address);
  return url && matches(*url);
}

}  // namespace quillmar::base
