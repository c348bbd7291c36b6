#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/url.h"
#include "base/url_pattern_component.h"
#include "base/url_pattern_parser.h"

namespace quillmar::base {

// A URL Pattern compiled from a constructor string such as "https://app.quillmar.com". Each
// component is fixed text with "*" wildcards; named groups (":id"), regular-expression groups,
// "{...}" groups and modifiers are refused with "unsupported URL pattern syntax: ...".
// Components the text leaves out: username and password match anything; the port is "" when a
// host is given; pathname "*" when absent, empty or "/"; search and hash "*" when absent or empty.
// A default port of a special scheme becomes "". Fixed parts are canonicalised the way the URL
// parser writes them (host lowered, IDNA, percent-encoding), so matching compares exact text.
class UrlPattern {
 public:
  using Part = url_pattern_detail::Part;

  static Result<UrlPattern> compile(std::string_view constructor_string);

  bool matches(const Url& url) const;
  // An address that does not parse matches nothing.
  bool matches(std::string_view address) const;

  const std::string& text() const { return text_; }
  // The canonical pattern text of one component, after the defaults above.
  const std::string& component(Part part) const {
    return components_[static_cast<std::size_t>(part)].text();
  }

 private:
  std::string text_;
  std::array<url_pattern_detail::PatternComponent, url_pattern_detail::kPartCount> components_;
};

}  // namespace quillmar::base
