/*
 * Checks Error's debug form and the gtest matchers and printer that support/result_matchers.h
 * gives Result.
 */
#include "base/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/result_matchers.h"

namespace quillmar {
namespace {

// Fatal reports print these forms; the spellings that do not follow from the enumerator's name.
TEST(ErrorDebug, ShowsTheKindsTextAndTheQuotedMessage) {
  const struct {
    ErrorKind kind;
    const char* debug;
  } cases[] = {
      {ErrorKind::args, "Args(\"a \\\"b\\\"\\n\")"},
      {ErrorKind::arguments, "Arguments(\"a \\\"b\\\"\\n\")"},
      {ErrorKind::semver, "SemVer(\"a \\\"b\\\"\\n\")"},
      {ErrorKind::web_view2, "WebView2(\"a \\\"b\\\"\\n\")"},
      {ErrorKind::signature_utf8, "SignatureUtf8(\"a \\\"b\\\"\\n\")"},
      {ErrorKind::plugin_initialization, "PluginInitialization(\"a \\\"b\\\"\\n\")"},
  };
  for (const auto& c : cases) {
    // The message goes in quotes after the kind's name, with its inner quotes and line feed
    // escaped.
    EXPECT_EQ(Error(c.kind, "a \"b\"\n").debug(), c.debug);
  }
}

TEST(ResultMatchers, CheckKindAndTextAndShowTheDebugForm) {
  Result<int> failed = fail(ErrorKind::io, "gone");
  EXPECT_THAT(failed, FailsWith(ErrorKind::io, "gone"));
  // FailsWith needs both the kind and the text to match, while FailsWithMessage checks the text
  // alone.
  EXPECT_THAT(failed, ::testing::Not(FailsWith(ErrorKind::args, "gone")));
  EXPECT_THAT(failed, ::testing::Not(FailsWith(ErrorKind::io, "here")));
  EXPECT_THAT(failed, FailsWithMessage("gone"));
  EXPECT_THAT(failed, ::testing::Not(IsOk()));
  // A failed Result prints as "an error" plus the debug form, and a value prints as "a success
  // with" plus the value.
  EXPECT_EQ(::testing::PrintToString(failed), "an error Io(\"gone\")");

  Result<int> answered = 7;
  EXPECT_THAT(answered, IsOk());
  EXPECT_THAT(answered, ::testing::Not(FailsWithMessage("gone")));
  EXPECT_EQ(::testing::PrintToString(answered), "a success with 7");
}

}  // namespace
}  // namespace quillmar
