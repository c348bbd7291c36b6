// Links go to the program registered for their scheme; here the installer recorder is that
// program for "mailto", so what the shell handed on is visible.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/link_opener.h"
#include "platform/win32/command_line.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"
#include "support/result_matchers.h"
#include "unit/win32/wine_process.h"

namespace quillmar::platform {
namespace {

namespace fs = std::filesystem;

TEST(LinkOpenerWin32Test, TheRegisteredProgramGetsTheAddress) {
  fs::path recorder = testing::host_path(QUILLMAR_INSTALLER_RECORDER);
  fs::path record = fs::temp_directory_path() / L"quillmar-link.record";
  fs::remove(record);
  SetEnvironmentVariableW(L"QUILLMAR_E2E_INSTALLER_RECORD", record.c_str());
  // Wine reads the scheme's handler from the machine's classes only.
  std::wstring handler = L"\"" + recorder.native() + L"\" \"%1\"";
  auto added = testing::run_to_end(L"reg.exe add HKCR\\mailto\\shell\\open\\command /ve /d " +
                                   win32::quote_argument(handler) + L" /f");
  ASSERT_EQ(added, std::optional<unsigned long>{0});

  auto opened = open_in_default_application("mailto:support@quillmar.test?subject=hi");
  ASSERT_THAT(opened, IsOk());
  ASSERT_TRUE(testing::wait_for_file(record));
  std::ifstream in(record, std::ios::binary);
  std::stringstream line;
  line << in.rdbuf();
  std::string command_line = line.str();
  if (command_line.ends_with('\n')) command_line.pop_back();
  auto arguments = win32::split_command_line(win32::to_utf16(command_line));
  ASSERT_EQ(arguments.size(), 2u) << command_line;
  EXPECT_EQ(arguments[1], "mailto:support@quillmar.test?subject=hi");
}

TEST(LinkOpenerWin32Test, AnAddressWithoutHandlerIsAnError) {
  auto opened = open_in_default_application("quillmar-no-such-scheme:nothing");
  ASSERT_FALSE(opened);
  EXPECT_TRUE(
      opened.error().message().starts_with("failed to open quillmar-no-such-scheme:nothing: "))
      << opened.error().message();
}

}  // namespace
}  // namespace quillmar::platform
