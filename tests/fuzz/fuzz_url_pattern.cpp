// Compiles the first line as a URL pattern and matches the rest as an address; also matches the
// whole input against the web-application origin and checks that nothing but that origin passes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url_pattern.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quillmar::base::UrlPattern;
  std::string_view input{reinterpret_cast<const char*>(data), size};

  static const UrlPattern origin = *UrlPattern::compile("https://app.quillmar.com");
  if (origin.matches(input)) {
    auto url = quillmar::base::Url::parse(input);
    require(url.has_value());
    require(url->scheme() == "https");
    require(url->host() == "app.quillmar.com");
    require(!url->port().has_value());
  }

  auto newline = input.find('\n');
  auto pattern_text = input.substr(0, newline);
  auto address = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
  auto pattern = UrlPattern::compile(pattern_text);
  if (!pattern) return 0;
  // Matching a text and matching its parsed URL agree.
  auto url = quillmar::base::Url::parse(address);
  require(pattern->matches(address) == (url && pattern->matches(*url)));
  return 0;
}
