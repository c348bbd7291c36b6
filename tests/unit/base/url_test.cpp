#include "base/url.h"

#include <gtest/gtest.h>

#include <string>

#include "support/result_matchers.h"

namespace quillmar::base {
namespace {

struct HrefCase {
  const char* name;
  std::string input;
  const char* href;  // nullptr: the parse fails with `error`
  const char* error = nullptr;
};

class UrlHrefTest : public ::testing::TestWithParam<HrefCase> {};

TEST_P(UrlHrefTest, ParsesToHref) {
  const auto& c = GetParam();
  SCOPED_TRACE(c.name);
  auto url = Url::parse(c.input);
  if (c.href == nullptr) {
    EXPECT_THAT(url, FailsWith(ErrorKind::url, c.error)) << (url ? url->href() : "");
  } else {
    ASSERT_THAT(url, IsOk());
    EXPECT_EQ(url->href(), c.href);
    // Serialisation is idempotent: the href parses back to itself.
    auto again = Url::parse(url->href());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->href(), url->href());
  }
}

const HrefCase kSpecialCases[] = {
    {"origin without slash", "https://app.quillmar.com", "https://app.quillmar.com/"},
    {"scheme and host lowered", "HTTPS://APP.Quillmar.COM/A", "https://app.quillmar.com/A"},
    {"outer controls and spaces trimmed", " \x01\t https://example.com/ \n\x1f",
     "https://example.com/"},
    {"inner tab and newlines removed", "ht\ttps://ex\nample.com/a\rb", "https://example.com/ab"},
    {"default https port dropped", "https://example.com:443/", "https://example.com/"},
    {"default http port with zeros dropped", "http://example.com:00080/", "http://example.com/"},
    {"default ws port dropped", "ws://example.com:80/", "ws://example.com/"},
    {"other port kept", "https://example.com:8443/x", "https://example.com:8443/x"},
    {"port 443 kept for http", "http://example.com:443/", "http://example.com:443/"},
    {"empty port", "http://example.com:/", "http://example.com/"},
    {"port too large", "http://example.com:65536/", nullptr, "invalid port number"},
    {"port with letters", "http://example.com:8a/", nullptr, "invalid port number"},
    {"credentials", "https://user:pass@example.com/", "https://user:pass@example.com/"},
    {"empty password dropped", "https://user:@example.com/", "https://user@example.com/"},
    {"empty credentials dropped", "https://@example.com/", "https://example.com/"},
    {"password only", "https://:pass@example.com/", "https://:pass@example.com/"},
    {"last at sign splits", "https://a@b:c@d@host/", "https://a%40b:c%40d@host/"},
    {"userinfo encoded", "https://us er:p;w@host/", "https://us%20er:p%3Bw@host/"},
    {"origin as user name", "https://app.quillmar.com@evil.test/",
     "https://app.quillmar.com@evil.test/"},
    {"credentials without host", "http://user@/", nullptr, "empty host"},
    {"no host", "https://", nullptr, "empty host"},
    {"port without host", "http://:80/", nullptr, "empty host"},
    {"extra slashes ignored", "http:///example.com/", "http://example.com/"},
    {"no slashes", "http:example.com/a", "http://example.com/a"},
    {"backslashes are slashes", "http:\\\\example.com\\a\\b", "http://example.com/a/b"},
    {"dot segments", "https://example.com/a/./b/../c", "https://example.com/a/c"},
    {"encoded dot segments", "https://example.com/a/%2e/b/%2E%2e/c", "https://example.com/a/c"},
    {"trailing double dot", "https://example.com/a/b/..", "https://example.com/a/"},
    {"trailing single dot", "https://example.com/a/.", "https://example.com/a/"},
    {"double dot above root", "https://example.com/../../x", "https://example.com/x"},
    {"path encode set", "https://example.com/a b<>\"`{}^|",
     "https://example.com/a%20b%3C%3E%22%60%7B%7D%5E|"},
    {"path non-ASCII", "https://example.com/\xc3\xbc", "https://example.com/%C3%BC"},
    {"path keeps percent", "https://example.com/%zz%41", "https://example.com/%zz%41"},
    {"query and fragment sets", "https://example.com/?a b'\"<>#f g`<",
     "https://example.com/?a%20b%27%22%3C%3E#f%20g%60%3C"},
    {"question mark inside query", "https://example.com/?a?b", "https://example.com/?a?b"},
    {"empty query", "https://example.com?", "https://example.com/?"},
    {"empty fragment", "https://example.com#", "https://example.com/#"},
    {"trailing dot host kept", "https://EXAMPLE.com./", "https://example.com./"},
    {"host percent-decoded", "https://ex%41mple.com/", "https://example.com/"},
    {"host with encoded NUL", "https://ex%00ample.com/", nullptr, "invalid domain character"},
    {"host with space", "https://exa mple.com/", nullptr, "invalid domain character"},
    {"host with encoded space", "https://exa%20mple.com/", nullptr, "invalid domain character"},
    {"host with angle bracket", "https://ex<ample.com/", nullptr, "invalid domain character"},
    {"host with encoded percent", "https://a%25b/", nullptr, "invalid domain character"},
    {"host with caret", "https://a^b/", nullptr, "invalid domain character"},
    {"ipv4 dotted", "http://192.168.0.1/", "http://192.168.0.1/"},
    {"ipv4 hex", "http://0x7f.1/", "http://127.0.0.1/"},
    {"ipv4 octal", "http://0300.0250.0.1/", "http://192.168.0.1/"},
    {"ipv4 single number", "http://2130706433/", "http://127.0.0.1/"},
    {"ipv4 largest", "http://4294967295/", "http://255.255.255.255/"},
    {"ipv4 trailing dot", "http://1.2.3.4./", "http://1.2.3.4/"},
    {"ipv4 bare 0x", "http://0x/", "http://0.0.0.0/"},
    {"ipv4 part too large", "http://256.0.0.1/", nullptr, "invalid IPv4 address"},
    {"ipv4 too many parts", "http://1.2.3.4.5/", nullptr, "invalid IPv4 address"},
    {"ipv4 bad octal", "http://09.1/", nullptr, "invalid IPv4 address"},
    {"ipv4 overflow", "http://0x100000000/", nullptr, "invalid IPv4 address"},
    {"ends in hex number", "http://foo.0x1/", nullptr, "invalid IPv4 address"},
    {"digits not last", "http://1.2.3.foo/", "http://1.2.3.foo/"},
    {"ipv6 loopback", "http://[::1]/", "http://[::1]/"},
    {"ipv6 full form", "http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
    {"ipv6 lowered and shortened", "http://[2001:DB8:0:0:0::0:1]/", "http://[2001:db8::1]/"},
    {"ipv6 first longest run", "http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
    {"ipv6 single zero not compressed", "http://[1:0:2:3:4:5:6:7]/", "http://[1:0:2:3:4:5:6:7]/"},
    {"ipv6 embedded ipv4", "http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
    {"ipv6 unterminated", "http://[::1/", nullptr, "invalid IPv6 address"},
    {"ipv6 too many pieces", "http://[1:2:3:4:5:6:7:8:9]/", nullptr, "invalid IPv6 address"},
    {"ipv6 two compressions", "http://[1::2::3]/", nullptr, "invalid IPv6 address"},
    {"ipv6 short ipv4", "http://[::1.2.3]/", nullptr, "invalid IPv6 address"},
    {"ipv6 ipv4 leading zero", "http://[::1.2.3.04]/", nullptr, "invalid IPv6 address"},
    {"idn lowered and encoded",
     "https://M\xc3\x9c"
     "nchen.de/",
     "https://xn--mnchen-3ya.de/"},
    {"idn cyrillic", "https://\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84/",
     "https://xn--e1afmkfd.xn--p1ai/"},
    {"idn cjk", "https://\xe4\xb8\xad\xe5\x9b\xbd.cn/", "https://xn--fiqs8s.cn/"},
    {"idn sharp s kept", "https://fa\xc3\x9f.de/", "https://xn--fa-hia.de/"},
    {"idn greek", "https://\xce\xb5\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1.gr/",
     "https://xn--hxakic4aa.gr/"},
    {"idn hangul", "https://\xed\x95\x9c\xea\xb5\xad.kr/", "https://xn--3e0b707e.kr/"},
    {"idn percent-encoded", "https://m%C3%BCnchen.de/", "https://xn--mnchen-3ya.de/"},
    {"cyrillic look-alike", "https://\xd0\xb0pp.quillmar.com/", "https://xn--pp-6kc.quillmar.com/"},
    {"ace label lowered", "https://XN--MNCHEN-3YA.de/", "https://xn--mnchen-3ya.de/"},
    {"ace label empty", "https://xn--/", nullptr, "invalid international domain name"},
    {"ace label of ASCII", "https://xn--abc-.com/", nullptr, "invalid international domain name"},
    {"ace label of upper case", "https://xn--mnchen-psa.de/", nullptr,
     "invalid international domain name"},
    {"ace prefix with non-ASCII",
     "https://xn--mnc\xc5\xbe"
     "3ya/",
     nullptr, "invalid international domain name"},
    {"ace label needing tables", "https://xn--ls8h.la/", nullptr,
     "unsupported international domain name: a label needs a Unicode mapping"},
    {"soft hyphen needs mapping",
     "https://a\xc2\xad"
     "b.com/",
     nullptr, "unsupported international domain name: a label needs a Unicode mapping"},
    {"fullwidth needs mapping", "https://\xef\xbd\x81.com/", nullptr,
     "unsupported international domain name: a label needs a Unicode mapping"},
    {"invalid UTF-8 host", "https://%ff.com/", nullptr, "invalid international domain name"},
    {"file absolute", "file:///home/u/a.txt", "file:///home/u/a.txt"},
    {"file one slash", "file:/home/u", "file:///home/u"},
    {"file no slash", "file:home", "file:///home"},
    {"file empty", "file:", "file:///"},
    {"file localhost dropped", "file://localhost/etc", "file:///etc"},
    {"file host lowered", "file://Server/share", "file://server/share"},
    {"file four slashes", "file:////x", "file:////x"},
    {"file drive letter kept", "file:///C:/x/../..", "file:///C:/"},
    {"file drive with backslash", "file:c:\\foo", "file:///c:/foo"},
    {"file drive pipe as host", "file://C|/x", "file:///C:/x"},
    {"file scheme upper case", "FILE:///x", "file:///x"},
    {"file ignores port syntax", "file://host:1/", nullptr, "invalid domain character"},
};
INSTANTIATE_TEST_SUITE_P(Special, UrlHrefTest, ::testing::ValuesIn(kSpecialCases));

const HrefCase kOtherCases[] = {
    {"mailto kept", "mailto:User@Example.com", "mailto:User@Example.com"},
    {"tel with space", "tel:+1 555 0100", "tel:+1 555 0100"},
    {"data", "data:text/plain,a b", "data:text/plain,a b"},
    {"about", "about:blank", "about:blank"},
    {"javascript", "javascript:alert(1)", "javascript:alert(1)"},
    {"opaque path encodes controls", "foo:\xc3\xa9\x7f", "foo:%C3%A9%7F"},
    {"space before query", "foo:a b ?q", "foo:a b%20?q"},
    {"custom scheme with host", "quillmar-ipc://localhost/a/../b", "quillmar-ipc://localhost/b"},
    {"opaque host not lowered", "foo://Host/", "foo://Host/"},
    {"empty opaque host", "foo://", "foo://"},
    {"opaque host percent kept", "foo://a%20b/", "foo://a%20b/"},
    {"opaque host with space", "foo://ex ample/", nullptr, "invalid host character"},
    {"opaque host with backslash", "foo://host\\a", nullptr, "invalid host character"},
    {"opaque host with port", "foo://host:99/", "foo://host:99/"},
    {"non-special query keeps quote", "foo://h/?a'", "foo://h/?a'"},
    {"host-less path", "foo:/a/b", "foo:/a/b"},
    {"host-less path with empty first segment", "foo:/.//p", "foo:/.//p"},
    {"host-less path made empty-first", "foo:/a/..//p", "foo:/.//p"},
    {"empty", "", nullptr, "relative URL without a base"},
    {"words", "not a url", nullptr, "relative URL without a base"},
    {"null origin text", "null", nullptr, "relative URL without a base"},
    {"digit first", "1http://x", nullptr, "relative URL without a base"},
    {"colon first", "://x", nullptr, "relative URL without a base"},
    {"only spaces", "  \t ", nullptr, "relative URL without a base"},
};
INSTANTIATE_TEST_SUITE_P(Other, UrlHrefTest, ::testing::ValuesIn(kOtherCases));

TEST(Url, ComponentsOfAFullAddress) {
  auto url = Url::parse("https://us%65r:p%40ss@EX%61mple.com:8443/a/b?x=1&y#frag");
  ASSERT_THAT(url, IsOk());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->port_text(), "8443");
  EXPECT_EQ(url->pathname(), "/a/b");
  EXPECT_EQ(url->query(), "x=1&y");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_TRUE(url->has_host());
  EXPECT_TRUE(url->is_special());
  EXPECT_EQ(url->origin(), "https://example.com:8443");
}

TEST(Url, ComponentsWhenAbsent) {
  auto url = Url::parse("https://example.com:443");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->port(), std::nullopt);
  EXPECT_EQ(url->port_text(), "");
  EXPECT_EQ(url->pathname(), "/");
  EXPECT_FALSE(url->has_query());
  EXPECT_FALSE(url->has_fragment());
  EXPECT_EQ(url->origin(), "https://example.com");
}

TEST(Url, OpaqueAndHostlessForms) {
  auto mail = Url::parse("mailto:a@b.c?subject=x");
  ASSERT_TRUE(mail.has_value());
  EXPECT_FALSE(mail->has_host());
  EXPECT_TRUE(mail->has_opaque_path());
  EXPECT_EQ(mail->pathname(), "a@b.c");
  EXPECT_EQ(mail->query(), "subject=x");
  EXPECT_EQ(mail->origin(), "null");
  EXPECT_FALSE(mail->is_special());

  auto hostless = Url::parse("foo:/.//p");
  ASSERT_TRUE(hostless.has_value());
  EXPECT_EQ(hostless->pathname(), "//p");

  auto file = Url::parse("file:///tmp/x");
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->has_host());
  EXPECT_EQ(file->host(), "");
  EXPECT_EQ(file->origin(), "null");
}

TEST(Url, EqualityIsByHref) {
  auto a = Url::parse("HTTPS://Example.com:443");
  auto b = Url::parse("https://example.com/");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

}  // namespace
}  // namespace quillmar::base
