/*
 * Checks UrlPattern, which compiles pattern text into per-component patterns and matches addresses
 * given as text or as a parsed Url. compiled wraps compile, recording a failure and returning a
 * default pattern so table loops keep going. The tests cover a single-origin pattern, each
 * component's canonical text after compiling, "*" matching, refused syntax with its exact
 * messages, and copies.
 */
#include "base/url_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "support/result_matchers.h"

namespace quillmar::base {
namespace {

using Part = UrlPattern::Part;

UrlPattern compiled(std::string_view text) {
  auto pattern = UrlPattern::compile(text);
  EXPECT_THAT(pattern, IsOk()) << text;
  return pattern ? *pattern : UrlPattern{};
}

struct AddressCase {
  const char* address;
  bool admitted;
};

// Only the scheme, host and port are fixed, so any path, query, fragment or user info is admitted.
// The host is compared after ASCII lower-casing, and port 443 matches whether omitted, written out
// or written with a leading zero. Blanks around the address are stripped, and "https:" without
// slashes still reaches the same host. Refused: anything that does not parse, a changed scheme or
// port, a longer or shorter host, and a look-alike host or its xn-- form.
TEST(UrlPattern, WebApplicationOriginAdmitsOnlyItsOrigin) {
  const auto pattern = compiled("https://app.quillmar.com");
  const AddressCase cases[] = {
      {"https://app.quillmar.com/", true},
      {"https://app.quillmar.com", true},
      {"https://app.quillmar.com/a/b?x=1#y", true},
      {"https://app.quillmar.com/deep/path/?q=%20#frag?more", true},
      {"https://APP.Quillmar.com/", true},
      {"https://app.quillmar.com:443/", true},
      {"https://app.quillmar.com:0443/", true},
      {" https://app.quillmar.com/\n", true},
      {"https:app.quillmar.com/x", true},
      {"https://user:pw@app.quillmar.com/", true},
      {"http://app.quillmar.com/", false},
      {"wss://app.quillmar.com/", false},
      {"https://app.quillmar.com:8443/", false},
      {"https://app.quillmar.com:80/", false},
      {"https://app.quillmar.com.evil.test/", false},
      {"https://app.quillmar.com@evil.test/", false},
      {"https://evil.test/?https://app.quillmar.com", false},
      {"https://evil.test/#https://app.quillmar.com", false},
      {"https://evil.test/https://app.quillmar.com", false},
      {"https://sub.app.quillmar.com/", false},
      {"https://app.quillmar.com./", false},
      {"https://\xd0\xb0pp.quillmar.com/", false},  // Cyrillic a
      {"https://xn--pp-6kc.quillmar.com/", false},
      {"https://app.quillmar.co/", false},
      {"https://app-quillmar.com/", false},
      {"https://[::1]/", false},
      {"https://app.quillmar.com:99999/", false},  // does not parse
      {"null", false},
      {"not a url", false},
      {"", false},
      {"about:blank", false},
      {"file:///app.quillmar.com/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The explicit string_view picks the text form of matches, which parses the address itself; an
    // address that fails to parse is not admitted.
    EXPECT_EQ(pattern.matches(std::string_view{c.address}), c.admitted);
  }
}

TEST(UrlPattern, MatchesParsedUrls) {
  const auto pattern = compiled("https://app.quillmar.com");
  // A parsed Url is matched the same way as text.
  auto url = Url::parse("https://app.quillmar.com/x");
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(pattern.matches(*url));
}

struct ComponentCase {
  const char* pattern;
  Part part;
  const char* text;
};

TEST(UrlPattern, ComponentDefaultsAndCanonicalForms) {
  // Components the pattern leaves out become "*", except the port, which becomes "" for the
  // scheme's default. A port equal to that default is dropped, but 443 under http is kept. A bare
  // "/", "?" or "#" still leaves "*". Paths are normalised: "/a b/./c/../d" becomes "/a%20b/d". An
  // escaped colon ends the username, IPv6 hosts are compressed, a non-ASCII host takes its xn--
  // form and an escaped "*" stays escaped.
  const ComponentCase cases[] = {
      {"https://app.quillmar.com", Part::protocol, "https"},
      {"https://app.quillmar.com", Part::username, "*"},
      {"https://app.quillmar.com", Part::password, "*"},
      {"https://app.quillmar.com", Part::hostname, "app.quillmar.com"},
      {"https://app.quillmar.com", Part::port, ""},
      {"https://app.quillmar.com", Part::pathname, "*"},
      {"https://app.quillmar.com", Part::search, "*"},
      {"https://app.quillmar.com", Part::hash, "*"},
      {"HTTPS://APP.Quillmar.COM", Part::protocol, "https"},
      {"HTTPS://APP.Quillmar.COM", Part::hostname, "app.quillmar.com"},
      {"https://app.quillmar.com:443", Part::port, ""},
      {"https://app.quillmar.com:8443", Part::port, "8443"},
      {"http://app.quillmar.com:80", Part::port, ""},
      {"http://app.quillmar.com:443", Part::port, "443"},
      {"https://app.quillmar.com/", Part::pathname, "*"},
      {"https://app.quillmar.com?", Part::search, "*"},
      {"https://app.quillmar.com#", Part::hash, "*"},
      {"https://app.quillmar.com/#", Part::search, "*"},
      {"https://app.quillmar.com/api/*", Part::pathname, "/api/*"},
      {"https://app.quillmar.com/a b/./c/../d", Part::pathname, "/a%20b/d"},
      {"https://app.quillmar.com/a?x=1#top", Part::search, "x=1"},
      {"https://app.quillmar.com/a?x=1#top", Part::hash, "top"},
      {"https://app.quillmar.com/a?x=1#top", Part::pathname, "/a"},
      {"https://*.quillmar.com", Part::hostname, "*.quillmar.com"},
      {"https://*.Quillmar.COM", Part::hostname, "*.quillmar.com"},
      {"http*://localhost:*", Part::protocol, "http*"},
      {"http*://localhost:*", Part::port, "*"},
      {"https://user\\:pw@host", Part::username, "user"},
      {"https://user\\:pw@host", Part::password, "pw"},
      {"https://user\\:pw@host", Part::hostname, "host"},
      {"https://user:1@host", Part::password, "1"},
      {"https://[0::1]:8080", Part::hostname, "[::1]"},
      {"https://[0::1]:8080", Part::port, "8080"},
      {"https://caf\xc3\xa9.example", Part::hostname, "xn--caf-dma.example"},
      {"https://a\\*b.example", Part::hostname, "a\\*b.example"},
      {"mailto:*", Part::protocol, "mailto"},
      {"mailto:*", Part::pathname, "*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.pattern} + " part " + std::to_string(static_cast<int>(c.part)));
    EXPECT_EQ(compiled(c.pattern).component(c.part), c.text);
  }
}

struct MatchCase {
  const char* pattern;
  const char* address;
  bool admitted;
};

TEST(UrlPattern, WildcardsMatchAnyRun) {
  const MatchCase cases[] = {
      {"https://*.quillmar.com", "https://sub.quillmar.com/", true},
      {"https://*.quillmar.com", "https://a.b.quillmar.com/x", true},
      {"https://*.quillmar.com", "https://quillmar.com/", false},
      {"https://*.quillmar.com", "https://evilquillmar.com/", false},
      {"https://app.quillmar.com/api/*", "https://app.quillmar.com/api/x/y", true},
      {"https://app.quillmar.com/api/*", "https://app.quillmar.com/api/", true},
      {"https://app.quillmar.com/api/*", "https://app.quillmar.com/apix", false},
      {"https://app.quillmar.com/api/*", "https://app.quillmar.com/api/../x", false},
      {"https://app.quillmar.com/a/*/c", "https://app.quillmar.com/a/b/b/c", true},
      {"https://app.quillmar.com/a/*/c", "https://app.quillmar.com/a/c", false},
      {"https://app.quillmar.com/a*b*b", "https://app.quillmar.com/abb", true},
      {"https://app.quillmar.com/a*b*b", "https://app.quillmar.com/ab", false},
      {"http*://localhost:*", "http://localhost:1420/", true},
      {"http*://localhost:*", "https://localhost/", true},
      {"http*://localhost:*", "ftp://localhost/", false},
      {"https://app.quillmar.com/p?x=1", "https://app.quillmar.com/p?x=1", true},
      {"https://app.quillmar.com/p?x=1", "https://app.quillmar.com/p?x=2", false},
      {"https://app.quillmar.com/p?x=1", "https://app.quillmar.com/p?x=1#anything", true},
      {"https://app.quillmar.com/#top", "https://app.quillmar.com/a?b#top", true},
      {"https://app.quillmar.com/#top", "https://app.quillmar.com/#bottom", false},
      {"https://user:*@app.quillmar.com", "https://user:x@app.quillmar.com/", true},
      {"https://user:*@app.quillmar.com", "https://other:x@app.quillmar.com/", false},
      {"https://[::1]:8080", "https://[0:0::1]:8080/", true},
      {"https://caf\xc3\xa9.example", "https://CAF\xc3\x89.example/", true},
      {"mailto:*", "mailto:someone@example.com", true},
      {"mailto:*", "tel:123", false},
      {"quillmar-ipc://localhost", "quillmar-ipc://localhost/x", true},
      {"quillmar-ipc://localhost", "quillmar-ipc://localhostx/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string{c.pattern} + " ~ " + c.address);
    EXPECT_EQ(compiled(c.pattern).matches(std::string_view{c.address}), c.admitted);
  }
}

TEST(UrlPattern, RefusesUnsupportedAndInvalidSyntax) {
  struct ErrorCase {
    const char* pattern;
    const char* message;
  };
  // Named groups, regular expression groups, brace groups and any modifier after "*", including
  // "**", are unsupported. An unescaped "+", a trailing backslash, a path climbing above its
  // start, a missing scheme and a component that fails to parse are invalid. An unescaped
  // "user:pw" reads as a named group, unlike the escaped form. Messages quote the component with
  // its backslashes and quotes escaped.
  const ErrorCase cases[] = {
      {"https://:sub.quillmar.com",
       "unsupported URL pattern syntax: named group in the hostname \":sub.quillmar.com\""},
      {"https://user:pw@app.quillmar.com",
       "unsupported URL pattern syntax: named group in the username \"user:pw\""},
      {"https://app.quillmar.com/:id",
       "unsupported URL pattern syntax: named group in the pathname \"/:id\""},
      {"https://app.quillmar.com/(\\d+)",
       "unsupported URL pattern syntax: regular expression group in the pathname \"/(\\\\d+)\""},
      {"https://app.quillmar.com/{a}",
       "unsupported URL pattern syntax: group in the pathname \"/{a}\""},
      {"https://app.quillmar.com/*?",
       "unsupported URL pattern syntax: modifier after \"*\" in the pathname \"/*?\""},
      {"https://app.quillmar.com/**",
       "unsupported URL pattern syntax: modifier after \"*\" in the pathname \"/**\""},
      {"https://app.quillmar.com/a+",
       "invalid URL pattern: unescaped \"+\" in the pathname \"/a+\""},
      {"https://app.quillmar.com/a\\",
       "invalid URL pattern: trailing \"\\\" in the pathname \"/a\\\\\""},
      {"https://app.quillmar.com/*x/../..",
       "invalid URL pattern: the pathname \"/*x/../..\" does not parse: \"..\" steps above the "
       "start of the path"},
      {"app.quillmar.com", "invalid URL pattern \"app.quillmar.com\": it names no scheme"},
      {"", "invalid URL pattern \"\": it names no scheme"},
      {"https://app.quillmar.com:99999",
       "invalid URL pattern: the port \"99999\" does not parse: invalid port number"},
      {"https://app.quillmar.com:8x",
       "invalid URL pattern: the port \"8x\" does not parse: invalid port number"},
      {"https://exa mple.com",
       "invalid URL pattern: the hostname \"exa mple.com\" does not parse: invalid domain "
       "character"},
      {"ht^tps://app.quillmar.com",
       "invalid URL pattern: the protocol \"ht^tps\" does not parse: invalid scheme character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto pattern = UrlPattern::compile(c.pattern);
    EXPECT_THAT(pattern, FailsWith(ErrorKind::url_pattern, c.message));
  }
}

TEST(UrlPattern, CopiesMatchAlike) {
  const auto original = compiled("https://app.quillmar.com");
  // A copy keeps the pattern text and matches the same addresses as the original.
  const UrlPattern copy = original;
  EXPECT_EQ(copy.text(), "https://app.quillmar.com");
  EXPECT_TRUE(copy.matches(std::string_view{"https://app.quillmar.com/x"}));
  EXPECT_FALSE(copy.matches(std::string_view{"https://evil.test/"}));
}

}  // namespace
}  // namespace quillmar::base
