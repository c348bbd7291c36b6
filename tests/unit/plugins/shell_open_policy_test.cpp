/*
 * Checks is_openable_address case by case, with one SCOPED_TRACE per address. Lowercase http or
 * https with at least two characters after the slashes is accepted, and so are mailto and tel with
 * digits. Other schemes, an uppercase scheme, bare paths, empty text and a leading blank are
 * refused.
 */
#include <gtest/gtest.h>

#include "plugins/shell/open_policy.h"

namespace quillmar::plugins::shell {
namespace {

TEST(ShellOpenPolicy, AdmitsWebMailAndTelephoneLinksOnly) {
  struct Case {
    const char* address;
    bool admitted;
  };
  const Case cases[] = {
      {"https://app.quillmar.com/help", true},
      {"http://example.com", true},
      {"mailto:support@quillmar.com", true},
      {"tel:+4930123", false},  // "+" is not a word character
      {"tel:030123", true},
      {"https://a", false},     // nothing after the word character
      {"https://ab", true},
      {"https:///etc/passwd", false},
      {"HTTPS://example.com", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/file", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"", false},
      {" https://example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(is_openable_address(c.address), c.admitted);
  }
}

}  // namespace
}  // namespace quillmar::plugins::shell
