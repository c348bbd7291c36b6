// Placeholder parser; replaced by the full WHATWG parser.
#include "base/url.h"

namespace quillmar::base {

Result<Url> Url::parse(std::string_view input) {
  Url url;
  url.href_ = std::string{input};
  auto colon = url.href_.find(':');
  if (colon == std::string::npos || colon == 0) return fail("Url", "relative URL without a base");
  url.scheme_end_ = colon;
  return url;
}

std::string_view Url::scheme() const { return std::string_view{href_}.substr(0, scheme_end_); }
std::string_view Url::username() const { return {}; }
std::string_view Url::password() const { return {}; }
std::string_view Url::host() const { return {}; }
std::string_view Url::pathname() const { return {}; }
std::string_view Url::query() const { return {}; }
std::string_view Url::fragment() const { return {}; }
bool Url::is_special() const { return true; }
std::string Url::origin() const { return "null"; }

}  // namespace quillmar::base
