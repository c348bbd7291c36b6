// Feeds arbitrary bytes to the URL parser and checks what a parsed URL promises.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input{reinterpret_cast<const char*>(data), size};
  auto url = quillmar::base::Url::parse(input);
  if (!url) return 0;
  const auto& href = url->href();
  // A serialized URL parses back to itself.
  auto again = quillmar::base::Url::parse(href);
  require(again.has_value());
  require(again->href() == href);
  require(again->host() == url->host());
  require(again->pathname() == url->pathname());
  require(href.starts_with(url->scheme()));
  require(href.find(url->host()) != std::string::npos);
  require(url->query().empty() || url->has_query());
  require(url->fragment().empty() || url->has_fragment());
  // Only special URLs have an origin other than "null".
  require(url->origin() == "null" || url->is_special());
  return 0;
}
