/*
 * Checks the updater's install planning: how launch-app arguments are escaped, and which command
 * runs an executable or a Windows Installer package in each install mode. It also checks how a
 * Content-Length value is parsed and how an installer kind is told from a package's first bytes.
 */
#include "plugins/updater/install_plan.h"

#include <gtest/gtest.h>

#include "plugins/updater/content_length.h"
#include "plugins/updater/installer_kind.h"

namespace quillmar::plugins::updater {
namespace {

TEST(LaunchAppArgsTest, EscapesEachArgument) {
  struct Case {
    const char* name;
    std::string argument, escaped;
  };
  // An argument with no blank or quote passes unchanged, apart from invalid UTF-8 becoming the
  // replacement character. Otherwise each double quote becomes four, and the text is wrapped in
  // doubled quotes. The wrap goes after the = when the argument starts with a dash and contains
  // one, and around the whole argument otherwise.
  const Case cases[] = {
      {"plain", "--verbose", "--verbose"},
      {"option with blank after =", "--mode=a b", "--mode=\"\"a b\"\""},
      {"empty", "", "\"\"\"\""},
      {"blank without option", "a b", "\"\"a b\"\""},
      {"double quote", "say\"hi", "\"\"say\"\"\"\"hi\"\""},
      {"option with quote", "-k=\"v\"", "-k=\"\"\"\"\"\"v\"\"\"\"\"\""},
      {"dash without =", "-a b", "\"\"-a b\"\""},
      {"= without dash", "k=a b", "\"\"k=a b\"\""},
      {"invalid UTF-8 kept as U+FFFD", "a\xff", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escape_launch_app_argument(c.argument), c.escaped);
  }
}

TEST(InstallCommandTest, ExecutableInstallerArgumentsPerMode) {
  const std::vector<std::string> own = {"--flag", "a b"};
  struct Case {
    InstallMode mode;
    std::string joined;
  };
  // Passive and quiet add their own switch and /R before /UPDATE, and basic_ui adds neither. The
  // app's own arguments follow /ARGS unescaped, and the extra installer arguments come last.
  const Case cases[] = {{InstallMode::passive, "/P /R /UPDATE /ARGS --flag a b /extra"},
                        {InstallMode::quiet, "/S /R /UPDATE /ARGS --flag a b /extra"},
                        {InstallMode::basic_ui, "/UPDATE /ARGS --flag a b /extra"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto command = executable_install_command("C:\\t\\setup.exe", {c.mode, {"/extra"}}, own);
    EXPECT_EQ(command.file, "C:\\t\\setup.exe");
    EXPECT_EQ(join_arguments(command.arguments), c.joined);
  }
}

TEST(InstallCommandTest, WindowsInstallerThroughMsiexec) {
  const std::string package = "C:\\Temp\\Quillmar Ai-1.0.2-installer.msi";
  // With the default options the package path is quoted and passive mode is used. The empty list
  // of launch arguments is written as a pair of quotes, and msiexec is taken from System32 under
  // the given folder.
  auto command = windows_installer_command(package, {}, {}, "C:\\Windows");
  EXPECT_EQ(command.file, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(command.arguments,
            (std::vector<std::string>{"/i", "\"" + package + "\"", "/passive", "/promptrestart",
                                      "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\""}));

  const std::vector<std::string> own = {"--mode=a b", "x"};
  // The extra arguments go after /promptrestart and before AUTOLAUNCHAPP. The app's own arguments
  // are escaped, joined, and wrapped in quotes as LAUNCHAPPARGS.
  auto quiet = windows_installer_command(package, {InstallMode::quiet, {"/l*v", "log.txt"}}, own,
                                         std::nullopt);
  EXPECT_EQ(quiet.file, "msiexec.exe");
  EXPECT_EQ(join_arguments(quiet.arguments),
            "/i \"" + package +
                "\" /quiet /promptrestart /l*v log.txt AUTOLAUNCHAPP=True "
                "LAUNCHAPPARGS=\"--mode=\"\"a b\"\" x\"");
  // A system folder that is not valid UTF-8 falls back to the bare msiexec.exe, as no folder does.
  EXPECT_EQ(windows_installer_command(package, {InstallMode::basic_ui, {}}, {}, "\xff").file,
            "msiexec.exe");
}

TEST(ContentLengthTest, OnlyPlainDigitsAnnounceASize) {
  struct Case {
    const char* value;
    std::optional<std::uint64_t> total;
  };
  // One leading plus is allowed. Blanks, a minus, a second plus, decimals, control bytes, empty
  // text and anything above the largest 64-bit unsigned value give no size.
  const Case cases[] = {
      {"2500", 2500},
      {"+2500", 2500},
      {" 2500", std::nullopt},
      {"2500 ", std::nullopt},
      {"-1", std::nullopt},
      {"2.5e3", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"18446744073709551615", 18446744073709551615u},
      {"0", 0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"25\t00", std::nullopt},
      {"2500\x01", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parse_content_length(c.value), c.total);
  }
}

TEST(InstallerKindTest, RecognisesPackagesByTheirFirstBytes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<InstallerKind> kind;
  };
  // Each kind is matched by its leading bytes. Input shorter than a full pattern, empty input, or
  // bytes matching no pattern give nullopt.
  const Case cases[] = {
      {"zip local header", {0x50, 0x4B, 0x03, 0x04}, InstallerKind::zip},
      {"empty zip", {0x50, 0x4B, 0x05, 0x06}, InstallerKind::zip},
      {"spanned zip", {0x50, 0x4B, 0x07, 0x08}, InstallerKind::zip},
      {"spanned marker", {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}, InstallerKind::zip},
      {"short PK", {0x50, 0x4B, 0x03}, std::nullopt},
      {"MZ", {0x4D, 0x5A}, InstallerKind::executable},
      {"msi", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, InstallerKind::windows_installer},
      {"short msi", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, std::nullopt},
      {"empty", {}, std::nullopt},
      {"text", {'h', 'i'}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_installer_kind(c.bytes), c.kind);
  }
}

}  // namespace
}  // namespace quillmar::plugins::updater
