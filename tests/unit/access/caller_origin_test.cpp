/*
 * Checks how classify_caller sorts a page address into a local or remote caller under CallerRules.
 * Each table address is classified both as a parsed base::Url and as raw text, and the two must
 * agree on the kind. An address that fails to parse is checked on its own, as are rules that name
 * a different content host and scheme.
 */
#include "context/caller_origin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/result_matchers.h"

namespace quillmar::context {
namespace {

struct Classification {
  std::string name;
  std::string address;
  Caller expected;
};

// Local needs http or https and a host equal, ignoring ASCII case, to the content host or to a
// registered scheme label plus ".localhost"; the port does not matter. Prefixes, subdomains, a
// trailing dot, user info naming the host, a bare label and the registered scheme used as the URL
// scheme all stay remote.
const std::vector<Classification> kCases = {
    {"content host over http", "http://quillmar.localhost/index.html", Caller::local},
    {"content host over https", "https://quillmar.localhost/", Caller::local},
    {"content host in upper case", "http://QUILLMAR.LocalHost/", Caller::local},
    {"content host on another port", "http://quillmar.localhost:8080/", Caller::local},
    {"registered scheme host", "http://quillmar-ipc.localhost/", Caller::local},
    {"registered scheme host over https", "https://quillmar-ipc.localhost/x", Caller::local},
    {"registered scheme label on a foreign host", "https://quillmar-ipc.evil.test/",
     Caller::remote},
    {"registered scheme label alone", "http://quillmar-ipc/", Caller::remote},
    {"unregistered scheme host", "http://other-ipc.localhost/", Caller::remote},
    {"content host as a prefix", "http://quillmar.localhost.evil.test/", Caller::remote},
    {"subdomain of the content host", "http://evil.quillmar.localhost/", Caller::remote},
    {"content host with a trailing dot", "http://quillmar.localhost./", Caller::remote},
    {"content host over ftp", "ftp://quillmar.localhost/", Caller::remote},
    {"registered scheme itself", "quillmar-ipc://localhost/", Caller::remote},
    {"the service", "https://app.quillmar.com/", Caller::remote},
    {"content host as user info", "http://quillmar.localhost@evil.test/", Caller::remote},
};

TEST(CallerOrigin, ClassifiesPagesByParsedAddress) {
  CallerRules rules;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto page = base::Url::parse(c.address);
    ASSERT_THAT(page, IsOk());
    auto origin = classify_caller(*page, rules);
    EXPECT_EQ(origin.kind, c.expected);
    // The stored address is the parsed URL's href, not the text that was given.
    EXPECT_EQ(origin.address, page->href());
    EXPECT_EQ(classify_caller(c.address, rules).kind, c.expected);
  }
}

TEST(CallerOrigin, UnparseableAddressIsRemoteAndKeptAsGiven) {
  // Port 70000 is out of range, so parsing fails: the caller is remote and the raw text is kept.
  auto origin = classify_caller("http://quillmar.localhost:70000/", CallerRules{});
  EXPECT_EQ(origin.kind, Caller::remote);
  EXPECT_EQ(origin.address, "http://quillmar.localhost:70000/");
}

TEST(CallerOrigin, RulesNameTheContentHostAndSchemes) {
  // The first member replaces the content host and the list replaces the scheme labels, so "asset"
  // admits asset.localhost and the default content host no longer counts.
  CallerRules rules{"app.localhost", {"asset"}};
  EXPECT_EQ(classify_caller("http://app.localhost/", rules).kind, Caller::local);
  EXPECT_EQ(classify_caller("http://asset.localhost/", rules).kind, Caller::local);
  EXPECT_EQ(classify_caller("http://quillmar.localhost/", rules).kind, Caller::remote);
}

}  // namespace
}  // namespace quillmar::context
