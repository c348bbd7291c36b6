/*
 * Tests UpdaterSettings::from_json on the updater section of the configuration. Endpoints must use
 * https unless the insecure-transport flag is true, pubkey is required, and the windows subsection
 * gives the install mode and installer arguments. Keys are read in camelCase or hyphenated form,
 * and giving both spellings of one key counts as a duplicate.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "plugins/updater/updater_settings.h"
#include "support/result_matchers.h"

namespace quillmar::plugins::updater {
namespace {

using nlohmann::json;

TEST(UpdaterSettingsTest, ReadsTheSectionOrRefusesIt) {
  struct Case {
    const char* name;
    json section;
    std::string error;  // "" when read
    // Expected values when the section does not set them: passive mode and no installer arguments.
    InstallMode mode = InstallMode::passive;
    std::vector<std::string> installer_args = {};
  };
  const std::string insecure =
      "The configured updater endpoint must use a secure protocol like `https`.";
  // One http endpoint among https ones refuses the whole section, while a false flag changes
  // nothing. The endpoint list may be empty or left out entirely.
  const Case cases[] = {
      {"https endpoint", {{"endpoints", {"https://u.test/latest.json"}}, {"pubkey", "k"}}, ""},
      {"http endpoint",
       {{"endpoints", {"https://u.test/a", "http://u.test/b"}}, {"pubkey", "k"}},
       insecure},
      {"http allowed by the flag",
       {{"endpoints", {"http://u.test/b"}},
        {"pubkey", "k"},
        {"dangerousInsecureTransportProtocol", true}},
       ""},
      {"http allowed by the hyphenated flag",
       {{"endpoints", {"http://u.test/b"}},
        {"pubkey", "k"},
        {"dangerous-insecure-transport-protocol", true}},
       ""},
      {"flag false",
       {{"endpoints", {"ftp://u.test/b"}},
        {"pubkey", "k"},
        {"dangerousInsecureTransportProtocol", false}},
       insecure},
      {"quiet mode with arguments",
       {{"endpoints", json::array()},
        {"pubkey", "k"},
        {"windows", {{"installMode", "quiet"}, {"installerArgs", {"/D=here"}}}}},
       "",
       InstallMode::quiet,
       {"/D=here"}},
      {"hyphenated windows keys",
       {{"pubkey", "k"}, {"windows", {{"install-mode", "basicUi"}, {"installer-args", {"-x"}}}}},
       "",
       InstallMode::basic_ui,
       {"-x"}},
      {"unknown mode",
       {{"pubkey", "k"}, {"windows", {{"installMode", "silent"}}}},
       "unknown variant \"silent\" for `installMode`, expected one of `basicUi`, `quiet`, "
       "`passive`"},
      {"mode given twice",
       {{"pubkey", "k"}, {"windows", {{"installMode", "quiet"}, {"install-mode", "quiet"}}}},
       "duplicate field `installMode`"},
      {"no pubkey", {{"endpoints", {"https://u.test/"}}}, "missing field `pubkey`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = UpdaterSettings::from_json(c.section);
    // Refused cases stop after the message check; accepted ones compare the windows settings with
    // the expected mode and arguments.
    if (!c.error.empty()) {
      EXPECT_THAT(r, FailsWithMessage(c.error));
      continue;
    }
    ASSERT_THAT(r, IsOk());
    EXPECT_EQ(r->windows.install_mode, c.mode);
    EXPECT_EQ(r->windows.installer_args, c.installer_args);
  }
}

}  // namespace
}  // namespace quillmar::plugins::updater
