// Which engine DLL the runtime search picks, over a registry and files of the test's own. The
// real registry and files are met by the Wine e2e test that starts the product program.
#include "platform/win32/webview2_runtime_locator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/result_matchers.h"

namespace quillmar::platform::win32 {
namespace {

// Two client-state subkey names. The test uses the first as the stable channel and the second as a
// preview channel.
const std::wstring kStable = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring kBeta = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
// The fake registry answers only when the locator asks for exactly this prefix followed by a
// channel id.
const std::wstring kKey = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
// Appended to a runtime folder to make the DLL path.
const std::wstring kEngine = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

struct Registered {
  RegistryRoot root;
  std::wstring channel;
  std::wstring folder;
};

// A registry and a file system of the test's own: a list of registered folders and a set of
// existing file paths.
struct Machine {
  std::vector<Registered> registered;
  std::set<std::wstring> files;
  std::wstring fixed_folder;
  bool preview_first = false;

  // The callbacks capture this, so the Machine must outlive the search. Each call here either runs
  // the search in the same expression or keeps the Machine in scope.
  RuntimeSearchSource source() const {
    RuntimeSearchSource source;
    source.fixed_folder = fixed_folder;
    source.preview_channels_first = preview_first;
    source.program_folder = L"C:\\Program Files\\Quillmar";
    source.read_version_folder = [this](RegistryRoot root, const std::wstring& key) {
      // The first entry with the same root and key wins. An empty string is what an unregistered
      // channel gives back.
      for (const auto& entry : registered) {
        if (entry.root == root && kKey + entry.channel == key) return entry.folder;
      }
      return std::wstring{};
    };
    // Normalizing before the lookup lets a path with a doubled separator, as a folder ending in a
    // backslash would give, match its set entry.
    source.is_file = [this](const std::filesystem::path& path) {
      return files.contains(path.lexically_normal().wstring());
    };
    return source;
  }
};

// No fixed folder and stable channels first, unless a case says otherwise.
Machine with(std::vector<Registered> registered, std::set<std::wstring> files,
             std::wstring fixed_folder = L"", bool preview_first = false) {
  return {std::move(registered), std::move(files), std::move(fixed_folder), preview_first};
}

constexpr auto user = RegistryRoot::current_user;
constexpr auto machine = RegistryRoot::local_machine;
// Each runtime folder ends in the version it holds.
const std::wstring kUserRuntime = L"C:\\Users\\u\\AppData\\Local\\EdgeWebView\\120.0.2210.91";
const std::wstring kMachineRuntime = L"C:\\Program Files (x86)\\EdgeWebView\\119.0.2151.97";

// In the two channel cases, a per-machine stable runtime beats a per-user preview one, so channel
// order ranks above user before machine. Only preview_first reverses that.
TEST(WebView2RuntimeLocator, FindsTheInstalledRuntimeTheWayItsInstallerRegistersIt) {
  struct Case {
    const char* name;
    Machine machine;
    std::wstring expected;  // the DLL picked
  };
  const Case cases[] = {
      {"per user", with({{user, kStable, kUserRuntime}}, {kUserRuntime + kEngine}), kUserRuntime},
      {"per machine", with({{machine, kStable, kMachineRuntime}}, {kMachineRuntime + kEngine}),
       kMachineRuntime},
      {"per user before per machine",
       with({{machine, kStable, kMachineRuntime}, {user, kStable, kUserRuntime}},
            {kUserRuntime + kEngine, kMachineRuntime + kEngine}),
       kUserRuntime},
      {"the stable channel before a preview one installed per user",
       with({{user, kBeta, kUserRuntime}, {machine, kStable, kMachineRuntime}},
            {kUserRuntime + kEngine, kMachineRuntime + kEngine}),
       kMachineRuntime},
      {"preview channels first when the environment asks",
       with({{user, kBeta, kUserRuntime}, {machine, kStable, kMachineRuntime}},
            {kUserRuntime + kEngine, kMachineRuntime + kEngine}, L"", true),
       kUserRuntime},
      {"a registered folder without the DLL is passed over",
       with({{user, kStable, kUserRuntime}, {machine, kStable, kMachineRuntime}},
            {kMachineRuntime + kEngine}),
       kMachineRuntime},
      {"the oldest version new enough, written with a closing backslash",
       with({{user, kStable, L"C:\\rt\\86.0.616.0\\"}}, {L"C:\\rt\\86.0.616.0" + kEngine}),
       L"C:\\rt\\86.0.616.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = locate_webview2_engine(c.machine.source());
    ASSERT_THAT(found, IsOk());
    // Compared after normalizing, since the joined path may contain a doubled separator.
    EXPECT_EQ(found->path.lexically_normal().wstring(), c.expected + kEngine);
    EXPECT_EQ(found->kind, RuntimeKind::installed);
  }
}

// A version folder must have four non-empty numeric parts and be at least 86.0.616.0. Each folder
// below has its DLL, so only the version rejects it.
TEST(WebView2RuntimeLocator, NoUsableRuntimeIsNoRuntime) {
  const std::pair<const char*, std::wstring> folders[] = {
      {"older than 86.0.616.0", L"C:\\rt\\86.0.615.999"},
      {"three numbers", L"C:\\rt\\120.0.2210"},
      {"five numbers", L"C:\\rt\\120.0.2210.91.1"},
      {"not a number", L"C:\\rt\\120.0.2210.x"},
      {"an empty part", L"C:\\rt\\120..2210.91"},
      {"no version at all", L"C:\\rt\\Application"},
  };
  for (const auto& [name, folder] : folders) {
    SCOPED_TRACE(name);
    Machine nothing_usable = with({{user, kStable, folder}}, {folder + kEngine});
    auto found = locate_webview2_engine(nothing_usable.source());
    EXPECT_THAT(
        found, FailsWithMessage(
                   "the Microsoft Edge WebView2 Runtime is not installed; download and install the "
                   "Evergreen WebView2 Runtime from Microsoft: "
                   "https://developer.microsoft.com/microsoft-edge/webview2/"));
  }
  // A machine with nothing registered fails as well.
  EXPECT_FALSE(locate_webview2_engine(with({}, {}).source()));
}

// A fixed folder is searched before any installed runtime. A relative value is resolved against
// the program's folder.
TEST(WebView2RuntimeLocator, AFixedFolderFromTheEnvironmentComesFirstAndAlone) {
  const std::wstring program = L"C:\\Program Files\\Quillmar";
  struct Case {
    const char* name;
    std::wstring variable;
    std::wstring expected_folder;
  };
  const Case cases[] = {
      {"relative to the program's folder", L"runtime\\fixed", program + L"\\runtime\\fixed"},
      {"absolute", L"D:\\WebView2\\130.0.2849.80", L"D:\\WebView2\\130.0.2849.80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine with_both = with({{user, kStable, kUserRuntime}},
                             {kUserRuntime + kEngine, c.expected_folder + kEngine}, c.variable);
    auto found = locate_webview2_engine(with_both.source());
    ASSERT_THAT(found, IsOk());
    EXPECT_EQ(found->path.lexically_normal().wstring(), c.expected_folder + kEngine);
    EXPECT_EQ(found->kind, RuntimeKind::fixed_folder);

    // A fixed folder without the engine is not replaced by an installed runtime.
    Machine installed_only =
        with({{user, kStable, kUserRuntime}}, {kUserRuntime + kEngine}, c.variable);
    auto missing = locate_webview2_engine(installed_only.source());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message().find("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace quillmar::platform::win32
