/*
 * Checks SemVer parsing, text round trips, error messages and ordering. Versions come from v,
 * which records a test failure and returns a default SemVer when the text does not parse. A bad
 * literal therefore fails the test without stopping the loop.
 */
#include "base/semver.h"

#include <gtest/gtest.h>

#include <string>

#include "support/result_matchers.h"

namespace quillmar::base {
namespace {

SemVer v(std::string_view text) {
  auto parsed = SemVer::parse(text);
  EXPECT_THAT(parsed, IsOk()) << text;
  return parsed ? *parsed : SemVer{};
}

TEST(SemVer, ParsesAllParts) {
  // Pre-release and build split on dots into identifiers kept as text, so "007" keeps its zeros
  // and to_string rebuilds the input exactly.
  auto parsed = v("1.20.300-alpha.1.x-y+build.007.sha-5");
  EXPECT_EQ(parsed.major, 1u);
  EXPECT_EQ(parsed.minor, 20u);
  EXPECT_EQ(parsed.patch, 300u);
  EXPECT_EQ(parsed.pre, (std::vector<std::string>{"alpha", "1", "x-y"}));
  EXPECT_EQ(parsed.build, (std::vector<std::string>{"build", "007", "sha-5"}));
  EXPECT_EQ(parsed.to_string(), "1.20.300-alpha.1.x-y+build.007.sha-5");
}

TEST(SemVer, RoundTripsThroughText) {
  // Numbers up to the largest 64-bit value are accepted, and "-" and "0a" are valid pre-release
  // identifiers.
  for (const char* text : {"0.0.0", "1.0.1", "18446744073709551615.0.0", "1.0.0-0", "1.0.0+0",
                           "1.0.0-rc.1+exp.sha.5114f85", "1.0.0--", "1.0.0-0a"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(v(text).to_string(), text);
  }
}

struct ErrorCase {
  const char* name;
  const char* input;
  const char* message;
};

TEST(SemVer, RefusesMalformedText) {
  // Each message names the part being read and whether the fault came while reading it or after
  // it. One above the 64-bit maximum is refused as too large, and a non-ASCII byte is shown by its
  // hex value.
  const ErrorCase cases[] = {
      {"empty", "", "empty string, expected a semantic version"},
      {"leading v", "v1.0.0", "unexpected character 'v' while parsing major version number"},
      {"major only", "1", "unexpected end of input while parsing minor version number"},
      {"no patch", "1.0", "unexpected end of input while parsing patch version number"},
      {"trailing dot", "1.0.", "unexpected end of input while parsing patch version number"},
      {"four parts", "1.0.0.0", "unexpected character '.' after patch version number"},
      {"comma", "1,0,0", "unexpected character ',' after major version number"},
      {"leading zero major", "01.0.0", "invalid leading zero in major version number"},
      {"leading zero minor", "1.00.0", "invalid leading zero in minor version number"},
      {"leading zero patch", "1.0.01", "invalid leading zero in patch version number"},
      {"too large", "18446744073709551616.0.0",
       "value of major version number exceeds the largest 64-bit number"},
      {"blank", " 1.0.0", "unexpected character ' ' while parsing major version number"},
      {"trailing blank", "1.0.0 ", "unexpected character ' ' after patch version number"},
      {"empty pre-release", "1.0.0-", "empty identifier segment in pre-release version"},
      {"empty pre-release part", "1.0.0-a..b", "empty identifier segment in pre-release version"},
      {"pre-release leading zero", "1.0.0-01",
       "invalid leading zero in pre-release version identifier"},
      {"pre-release bad char", "1.0.0-a_b", "unexpected character '_' after pre-release version"},
      {"pre-release starts bad", "1.0.0-_", "unexpected character '_' in pre-release version"},
      {"empty build", "1.0.0+", "empty identifier segment in build metadata"},
      {"empty build part", "1.0.0+a.", "empty identifier segment in build metadata"},
      {"second plus", "1.0.0+a+b", "unexpected character '+' after build metadata"},
      {"non-ASCII", "1.0.0-\xc3\xa9", "unexpected character byte 0xc3 in pre-release version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = SemVer::parse(c.input);
    EXPECT_THAT(parsed, FailsWith(ErrorKind::semver, c.message))
        << (parsed ? parsed->to_string() : "");
  }
}

// Within a pre-release, numeric identifiers compare as numbers (2 before 10) and rank below
// alphanumeric ones. A shorter list ranks below a longer one it prefixes, and a release ranks
// above its pre-releases. Build metadata then breaks ties: no build ranks lowest, and build
// identifiers compare the same way.
TEST(SemVer, OrdersByPrecedenceThenBuild) {
  // Each version ranks strictly below the next one.
  const char* ascending[] = {
      "0.9.99",
      "1.0.0-0",
      "1.0.0-2",
      "1.0.0-10",
      "1.0.0-alpha",
      "1.0.0-alpha.1",
      "1.0.0-alpha.beta",
      "1.0.0-beta",
      "1.0.0-beta.2",
      "1.0.0-beta.11",
      "1.0.0-rc.1",
      "1.0.0",
      "1.0.0+0",
      "1.0.0+2",
      "1.0.0+10",
      "1.0.0+a",
      "1.0.0+a.b",
      "1.0.1",
      "1.2.0",
      "1.10.0",
      "2.0.0",
      "10.0.0",
  };
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    SCOPED_TRACE(std::string{ascending[i]} + " < " + ascending[i + 1]);
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1]));
    EXPECT_GT(v(ascending[i + 1]), v(ascending[i]));
    EXPECT_NE(v(ascending[i]), v(ascending[i + 1]));
  }
}

TEST(SemVer, BuildWithLeadingZerosStaysDistinct) {
  // Equal numeric build values still differ: 01 sorts before 1, 1 sorts before 02 by value, and a
  // version equals only itself.
  EXPECT_LT(v("1.0.0+01"), v("1.0.0+1"));
  EXPECT_LT(v("1.0.0+1"), v("1.0.0+02"));
  EXPECT_EQ(v("1.0.0+01") <=> v("1.0.0+01"), std::strong_ordering::equal);
}

// Only a later version counts as an update. Pre-releases of the running version rank below it,
// while a pre-release of a later patch ranks above it.
TEST(SemVer, UpdateOfferAgainstRunningVersion) {
  const auto running = v("1.0.1");
  for (const char* newer : {"1.0.2", "1.0.2-beta.1", "1.1.0", "2.0.0"}) {
    SCOPED_TRACE(newer);
    EXPECT_GT(v(newer), running);
  }
  for (const char* older : {"1.0.1", "1.0.1-rc.1", "1.0.1-beta", "1.0.0"}) {
    SCOPED_TRACE(older);
    EXPECT_FALSE(v(older) > running);
  }
  EXPECT_EQ(v("1.0.1"), running);
}

}  // namespace
}  // namespace quillmar::base
