/*
 * Tests read_manifest, which turns an updater release JSON into a parsed version, optional notes
 * and publication date, and download sources per platform. It also tests the version ordering that
 * decides whether an update is offered. Refusals are checked by their exact message, so the case
 * table also records the error texts the reader produces.
 */
#include "plugins/updater/manifest.h"

#include <gtest/gtest.h>

#include "base/semver.h"
#include "support/result_matchers.h"

namespace quillmar::plugins::updater {
namespace {

using nlohmann::json;

// A complete platform entry, used where a manifest gives its packages through platforms instead of
// top-level url and signature.
const json kEntry = {{"url", "https://example.test/windows.zip"}, {"signature", "c2ln"}};

TEST(ManifestTest, ReadsOrRefusesEachShapeOfManifest) {
  struct Case {
    const char* name;
    json manifest;
    std::string version;  // "" when refused
    std::string error = "";
  };
  // Any number of leading lower-case v characters is stripped, but a capital V reaches the version
  // parser. Name stands in for version, and giving both counts as a duplicate even when one of
  // them is null. A null version on its own is a type error, while a null pub_date counts as
  // absent. Top-level url and signature are only required when there is no platforms object.
  const Case cases[] = {
      {"leading v",
       {{"version", "v1.0.2"}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "1.0.2"},
      {"two leading v",
       {{"version", "vv1.0.2"}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "1.0.2"},
      {"capital V",
       {{"version", "V1.0.2"}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "",
       "unexpected character 'V' while parsing major version number"},
      {"name in place of version",
       {{"name", "1.0.2"}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "1.0.2"},
      {"name and version",
       {{"name", "1.0.2"}, {"version", "1.0.2"}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "",
       "duplicate field `version`"},
      {"version with a null name",
       {{"version", "1.0.2"}, {"name", nullptr}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "",
       "duplicate field `version`"},
      {"name with a null version",
       {{"name", "1.0.2"}, {"version", nullptr}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "",
       "duplicate field `version`"},
      {"null version alone",
       {{"version", nullptr}, {"url", "https://a.test/p"}, {"signature", "s"}},
       "",
       "invalid type for `version`: expected a text"},
      {"no version",
       {{"url", "https://a.test/p"}, {"signature", "s"}},
       "",
       "missing field `version`"},
      {"platforms without url",
       {{"version", "1.0.2"}, {"platforms", {{"windows-x86_64", kEntry}}}},
       "1.0.2"},
      {"pub_date not a date",
       {{"version", "1.0.2"},
        {"pub_date", "yesterday"},
        {"url", "https://a.test/p"},
        {"signature", "s"}},
       "",
       "invalid value for `pub_date`: \"yesterday\" is not an RFC 3339 date and time like "
       "2026-01-31T12:00:00Z"},
      {"pub_date null",
       {{"version", "1.0.2"},
        {"pub_date", nullptr},
        {"url", "https://a.test/p"},
        {"signature", "s"}},
       "1.0.2"},
      {"pub_date on a day that does not exist",
       {{"version", "1.0.2"},
        {"pub_date", "2026-02-29T10:00:00Z"},
        {"url", "https://a.test/p"},
        {"signature", "s"}},
       "",
       "invalid value for `pub_date`: \"2026-02-29T10:00:00Z\" names a date or time that does not "
       "exist"},
      {"no url and no signature",
       {{"version", "1.0.2"}},
       "",
       "the `url` field was not set on the updater response"},
      {"url without signature",
       {{"version", "1.0.2"}, {"url", "https://a.test/p"}},
       "",
       "the `signature` field was not set on the updater response"},
      {"platform entry without signature",
       {{"version", "1.0.2"}, {"platforms", {{"linux-x86_64", {{"url", "https://a.test/p"}}}}}},
       "",
       "missing field `signature` in platform `linux-x86_64`"},
      {"not an object", json::array({1, 2}), "",
       "invalid type: expected the release manifest as an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_manifest(c.manifest);
    // An empty expected version means the case must fail with exactly its message. Otherwise the
    // parsed version is printed back and compared, which shows that any v prefix was removed.
    if (c.version.empty()) {
      EXPECT_THAT(r, FailsWithMessage(c.error));
    } else {
      ASSERT_THAT(r, IsOk());
      EXPECT_EQ(r->version.to_string(), c.version);
    }
  }
}

// When a platform has its own entry, source_for returns that entry rather than the top-level url
// and signature. A platform missing from platforms is an error, not a fall-back to the top level.
TEST(ManifestTest, PlatformsEntryWinsOverTopLevelPackage) {
  auto r = read_manifest({{"version", "1.0.2"},
                          {"url", "https://top.test/p"},
                          {"signature", "top"},
                          {"platforms", {{"windows-x86_64", kEntry}}}});
  ASSERT_TRUE(r);
  auto source = r->source_for("windows-x86_64");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->url, "https://example.test/windows.zip");
  EXPECT_EQ(source->signature, "c2ln");

  auto missing = r->source_for("windows-aarch64");
  EXPECT_THAT(
      missing,
      FailsWithMessage(
          "the platform `windows-aarch64` was not found on the response `platforms` object"));
}

// The offset is subtracted to give UTC: 13:30 at +01:30 becomes 12:00.
TEST(ManifestTest, ReadsPublicationDateAsAnInstant) {
  auto r = read_manifest({{"version", "1.0.2"},
                          {"notes", "fixes"},
                          {"pub_date", "2026-01-31T13:30:00.25+01:30"},
                          {"url", "https://a.test/p"},
                          {"signature", "s"}});
  ASSERT_THAT(r, IsOk());
  ASSERT_TRUE(r->pub_date);
  EXPECT_EQ(r->pub_date->unix_seconds, 1769860800);  // 2026-01-31T12:00:00Z
  // The .25 fraction of a second is kept as 250000000 nanoseconds.
  EXPECT_EQ(r->pub_date->nanoseconds, 250000000u);
  EXPECT_EQ(r->notes, "fixes");
}

// Only a strictly greater version is offered. A pre-release of a later version is above the
// running 1.0.1, but a pre-release of 1.0.1 sorts below it, and an equal version is not offered.
TEST(VersionRuleTest, OffersOnlyGreaterVersions) {
  const auto running = base::SemVer::parse("1.0.1");
  ASSERT_TRUE(running);
  struct Case {
    const char* version;
    bool offered;
  };
  const Case cases[] = {{"1.0.2", true},  {"1.0.2-beta.1", true}, {"1.1.0", true}, {"2.0.0", true},
                        {"1.0.1", false}, {"1.0.1-rc.1", false},  {"1.0.0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    auto v = base::SemVer::parse(c.version);
    ASSERT_TRUE(v);
    // Uses SemVer's own operator>, so these cases pin how pre-release tags order against releases.
    EXPECT_EQ(*v > *running, c.offered);
  }
}

}  // namespace
}  // namespace quillmar::plugins::updater
