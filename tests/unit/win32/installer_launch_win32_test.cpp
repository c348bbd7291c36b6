// The installer launch through the shell, with a recorder of ours in the installer's place, and
// a real Windows Installer package through the system's msiexec.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/http_client.h"
#include "platform/launcher.h"
#include "platform/win32/command_line.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"
#include "plugins/updater/install_plan.h"
#include "support/read_file.h"
#include "support/result_matchers.h"
#include "unit/win32/wine_process.h"

namespace quillmar::plugins::updater {
namespace {

namespace fs = std::filesystem;
using platform::win32::to_utf16;
using platform::win32::to_utf16_keeping_surrogates;
using platform::win32::to_utf8;
using platform::win32::to_utf8_keeping_surrogates;

// An argument that is no Unicode: Windows hands on UTF-16 it never checked.
const std::wstring kUnpairedSurrogate = L"x\xD800y";

fs::path recorder_program() {
  return testing::host_path(QUILLMAR_INSTALLER_RECORDER);
}

// A fresh folder whose path holds blanks and Chinese characters, as a user's may.
fs::path awkward_folder(const std::string& name) {
  fs::path folder = fs::temp_directory_path() / to_utf16("Quillmar 测试 " + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

struct Recorded {
  std::string command_line;
  std::vector<std::string> arguments;  // as Windows splits the command line, program first
  // (an unpaired surrogate kept)
};

// Starts the recorder as `installer` through the launcher and waits for what it wrote.
Recorded launch_recorded(const fs::path& installer, const InstallCommand& command) {
  fs::copy_file(recorder_program(), installer, fs::copy_options::overwrite_existing);
  fs::path record = installer.parent_path() / L"command-line.record";
  fs::remove(record);
  // The shell hands the environment on to what it starts.
  SetEnvironmentVariableW(L"QUILLMAR_E2E_INSTALLER_RECORD", record.c_str());
  platform::DetachedLauncher launcher;
  auto launched = launcher.launch(to_utf8(installer.native()), command.arguments);
  EXPECT_THAT(launched, IsOk());
  EXPECT_TRUE(testing::wait_for_file(record)) << "the recorder did not run";
  Recorded recorded;
  recorded.command_line = testing::read_file(record);
  if (recorded.command_line.ends_with('\n')) recorded.command_line.pop_back();
  recorded.arguments =
      platform::win32::split_command_line(to_utf16_keeping_surrogates(recorded.command_line));
  return recorded;
}

TEST(InstallerLaunchTest, TheShellGetsTheArgumentsOfEveryModeJoinedByBlanks) {
  struct Case {
    const char* name;
    InstallMode mode;
    std::vector<std::string> installer_args;
    std::vector<std::string> program_arguments;
    std::string parameters;
  };
  const std::vector<Case> cases = {
      {"passive", InstallMode::passive, {}, {}, "/P /R /UPDATE /ARGS"},
      {"quiet", InstallMode::quiet, {}, {}, "/S /R /UPDATE /ARGS"},
      {"basic UI", InstallMode::basic_ui, {}, {}, "/UPDATE /ARGS"},
      {"own and installer arguments",
       InstallMode::passive,
       {"/D=C:\\Apps"},
       {"--flag", "value"},
       "/P /R /UPDATE /ARGS --flag value /D=C:\\Apps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case: the last case's recorder may still be running, and Windows keeps a
    // running program's file from being replaced.
    fs::path folder = awkward_folder(std::string("nsis ") + c.name);
    fs::path installer = folder / to_utf16("Quillmar Ai-1.0.2-installer.exe");
    WindowsInstallSettings settings{c.mode, c.installer_args};
    auto command =
        executable_install_command(to_utf8(installer.native()), settings, c.program_arguments);
    auto recorded = launch_recorded(installer, command);
    ASSERT_GE(recorded.command_line.size(), c.parameters.size());
    EXPECT_TRUE(recorded.command_line.ends_with(" " + c.parameters)) << recorded.command_line;
    ASSERT_FALSE(recorded.arguments.empty());
    EXPECT_EQ(fs::path(to_utf16(recorded.arguments[0])), installer);
  }
}

// The program's own arguments, split from its command line, reach an executable installer as the
// program got them.
TEST(InstallerLaunchTest, AnArgumentThatIsNoUnicodeReachesTheInstallerAsItIs) {
  auto own = platform::win32::split_command_line(L"quillmar.exe " + kUnpairedSurrogate);
  ASSERT_EQ(own.size(), 2u);
  fs::path folder = awkward_folder("not unicode");
  fs::path installer = folder / to_utf16("Quillmar Ai-1.0.2-installer.exe");
  WindowsInstallSettings settings{InstallMode::passive, {}};
  auto command = executable_install_command(to_utf8(installer.native()), settings,
                                            std::span<const std::string>(own).subspan(1));
  auto recorded = launch_recorded(installer, command);
  ASSERT_EQ(recorded.arguments.size(), 6u) << recorded.command_line;
  EXPECT_EQ(recorded.arguments[4], "/ARGS");
  EXPECT_EQ(to_utf16_keeping_surrogates(recorded.arguments[5]), kUnpairedSurrogate);
}

TEST(InstallerLaunchTest, WindowsInstallerArgumentsKeepThePackagePathAndTheLaunchArguments) {
  struct Case {
    const char* name;
    InstallMode mode;
    std::vector<std::string> program_arguments;
    std::string launch_app_args;  // the last argument after Windows' split
  };
  const std::vector<Case> cases = {
      {"no arguments", InstallMode::passive, {}, "LAUNCHAPPARGS=\"\""},
      {"escaping",
       InstallMode::passive,
       {"--mode=a b", "plain", ""},
       "LAUNCHAPPARGS=\"--mode=\"\"a b\"\" plain \"\"\"\"\""},
      {"quiet", InstallMode::quiet, {"x"}, "LAUNCHAPPARGS=\"x\""},
      // Inside the property the argument is text: the surrogate is one character, replaced.
      {"no unicode",
       InstallMode::passive,
       {to_utf8_keeping_surrogates(kUnpairedSurrogate)},
       "LAUNCHAPPARGS=\"x\xEF\xBF\xBDy\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = awkward_folder(std::string("msi ") + c.name);
    std::string package = to_utf8((folder / to_utf16("Quillmar Ai-1.0.2-installer.msi")).native());
    fs::path stand_in = folder / L"msiexec.exe";
    WindowsInstallSettings settings{c.mode, {}};
    auto command = windows_installer_command(package, settings, c.program_arguments,
                                             std::string{"C:\\windows"});
    EXPECT_EQ(command.file, "C:\\windows\\System32\\msiexec.exe");
    auto recorded = launch_recorded(stand_in, command);
    std::string expected = join_arguments(command.arguments);
    EXPECT_TRUE(recorded.command_line.ends_with(" " + expected)) << recorded.command_line;
    EXPECT_TRUE(recorded.command_line.ends_with(" " + c.launch_app_args)) << recorded.command_line;
    // Up to the property values the split is the one msiexec makes: the package path arrives
    // whole. msiexec reads the doubled quotes of a property value its own way.
    ASSERT_GE(recorded.arguments.size(), 6u) << recorded.command_line;
    EXPECT_EQ(recorded.arguments[1], "/i");
    EXPECT_EQ(recorded.arguments[2], package);
    EXPECT_EQ(recorded.arguments[4], "/promptrestart");
    EXPECT_EQ(recorded.arguments[5], "AUTOLAUNCHAPP=True");
  }
}

// SYSTEMROOT names msiexec's folder only when it is Unicode; a name outside the ANSI code page is
// one. The C run-time's copy of the environment is set as well, as a started program has both.
TEST(InstallerLaunchTest, TheSystemRootAsWindowsHoldsIt) {
  struct Case {
    const char* name;
    std::wstring system_root;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"outside the code page", L"C:\\\u0928\u093e\u092e",
       "C:\\\u0928\u093e\u092e\\System32\\msiexec.exe"},
      {"no unicode", L"C:\\windows\xD800", "msiexec.exe"},
  };
  std::optional<std::string> saved = platform::process_environment("SYSTEMROOT");
  ASSERT_TRUE(saved);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(_wputenv_s(L"SYSTEMROOT", c.system_root.c_str()), 0);
    auto command = windows_installer_command("C:\\p.msi", {InstallMode::passive, {}}, {},
                                             platform::process_environment("SYSTEMROOT"));
    EXPECT_EQ(command.file, c.file);
  }
  _wputenv_s(L"SYSTEMROOT", to_utf16_keeping_surrogates(*saved).c_str());
}

// Removes the test package; msiexec refuses while another installation runs (1618), as the one
// just launched may still be finishing after its file is in place.
void uninstall(const std::wstring& msiexec, const fs::path& package) {
  for (int attempt = 0; attempt < 120; ++attempt) {
    auto code = testing::run_to_end(L"\"" + msiexec + L"\" /x \"" + package.native() + L"\" /qn");
    if (code != std::optional<unsigned long>{1618}) {
      // 1605: the product is not installed.
      EXPECT_TRUE(code == 0ul || code == 1605ul) << "msiexec /x gave " << code.value_or(~0ul);
      return;
    }
    Sleep(500);
  }
  ADD_FAILURE() << "msiexec stayed busy";
}

TEST(InstallerLaunchTest, MsiexecFromTheSystemRootInstallsARealPackage) {
  const char* system_root = std::getenv("SYSTEMROOT");
  const char* program_files = std::getenv("ProgramFiles");
  ASSERT_NE(system_root, nullptr);
  ASSERT_NE(program_files, nullptr);
  fs::path package = testing::host_path(QUILLMAR_TEST_MSI);
  fs::path installed =
      fs::path(to_utf16(program_files)) / L"Quillmar Test Package" / L"installed.txt";
  std::wstring msiexec = to_utf16(std::string{system_root} + "\\System32\\msiexec.exe");
  // A run that stopped half-way may have left the product installed.
  uninstall(msiexec, package);
  ASSERT_FALSE(fs::exists(installed)) << "the package is still installed";

  WindowsInstallSettings settings{InstallMode::passive, {}};
  auto command =
      windows_installer_command(to_utf8(package.native()), settings, {}, std::string{system_root});
  EXPECT_EQ(fs::path(to_utf16(command.file)), fs::path(msiexec));
  platform::DetachedLauncher launcher;
  auto launched = launcher.launch(command.file, command.arguments);
  ASSERT_THAT(launched, IsOk());
  EXPECT_TRUE(testing::wait_for_file(installed, std::chrono::seconds{120}))
      << "msiexec did not install " << installed.string();
  uninstall(msiexec, package);
  EXPECT_FALSE(fs::exists(installed));
}

}  // namespace
}  // namespace quillmar::plugins::updater
