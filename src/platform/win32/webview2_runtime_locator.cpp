/*
 * Finds the engine DLL to load for the web view and reports which kind of runtime it came from. A
 * non-empty fixed folder decides alone: either its DLL is returned or the search fails, with no
 * fallback to installed runtimes. Otherwise each release channel is tried in turn. Within a
 * channel, the per-user registry value comes before the per-machine one. The first runtime whose
 * version folder parses, is not below the minimum and holds the DLL is taken. All machine access
 * goes through the RuntimeSearchSource callbacks.
 */
#include "platform/win32/webview2_runtime_locator.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/win32/utf16.h"

namespace quillmar::platform::win32 {
namespace {

// The update service's client ids of the runtime's channels: stable, beta, dev, canary, internal.
constexpr std::array<const wchar_t*, 5> kChannels = {
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}", L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",
    L"{BE59E8FD-089A-411B-A3B0-051D9E417818}"};
constexpr const wchar_t* kClientStateKey = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";

// Older runtimes lack what the engine's entry point is called with.
using Version = std::array<unsigned long, 4>;
// Compared as arrays, element by element from the left: {120,0,2210,91} passes because 120 > 86,
// while {86,0,615,9} fails on its third number.
constexpr Version kMinimumVersion = {86, 0, 616, 0};

constexpr const char* kNotInstalled =
    "the Microsoft Edge WebView2 Runtime is not installed; download and install the Evergreen "
    "WebView2 Runtime from Microsoft: https://developer.microsoft.com/microsoft-edge/webview2/";

std::filesystem::path engine_in(const std::filesystem::path& runtime_folder) {
  return runtime_folder / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
}

// "120.0.2210.91": four decimal numbers; anything else is no version.
std::optional<Version> parse_version(std::wstring_view text) {
  Version version{};
  std::size_t part = 0;
  std::size_t digits = 0;
  for (wchar_t c : text) {
    if (c == L'.') {
      // An empty part ("1..2", ".1") or a fifth part fails here; part is raised only after at
      // least one digit.
      if (digits == 0 || ++part == version.size()) return std::nullopt;
      digits = 0;
    } else if (c >= L'0' && c <= L'9' && digits < 9) {
      version[part] = version[part] * 10 + static_cast<unsigned long>(c - L'0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // Fewer than four parts ("1.2.3"), a trailing dot or an empty text ends here as no version.
  if (digits == 0 || part != version.size() - 1) return std::nullopt;
  return version;
}

// The version folder's last component names its version.
std::optional<Version> version_of(std::wstring folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  // Trailing separators were cut first, since a folder ending in a backslash would otherwise have
  // an empty filename and no version.
  return parse_version(std::filesystem::path(folder).filename().wstring());
}

Result<EngineDll> fixed_runtime(const RuntimeSearchSource& source) {
  std::filesystem::path folder(source.fixed_folder);
  // A relative folder is taken against the program's folder, not the working directory.
  if (folder.is_relative()) folder = source.program_folder / folder;
  auto dll = engine_in(folder);
  if (!source.is_file(dll)) {
    return fail(ErrorKind::web_view2,
                "the WebView2 runtime folder `" + to_utf8(folder.wstring()) +
                    "` that WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names has no " +
                    "EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  }
  return EngineDll{dll, RuntimeKind::fixed_folder};
}

std::optional<EngineDll> installed_runtime(const RuntimeSearchSource& source,
                                           const wchar_t* channel) {
  // A root with no value, an unparsable or too old version, or no DLL falls through to the next
  // root, then to the next channel.
  for (auto root : {RegistryRoot::current_user, RegistryRoot::local_machine}) {
    auto folder = source.read_version_folder(root, std::wstring{kClientStateKey} + channel);
    if (folder.empty()) continue;
    auto version = version_of(folder);
    if (!version || *version < kMinimumVersion) continue;
    auto dll = engine_in(folder);
    if (source.is_file(dll)) return EngineDll{dll, RuntimeKind::installed};
  }
  return std::nullopt;
}

}  // namespace

Result<EngineDll> locate_webview2_engine(const RuntimeSearchSource& source) {
  if (!source.fixed_folder.empty()) return fixed_runtime(source);
  auto channels = kChannels;
  // Reversed, the last listed channel is tried first and the stable one last.
  if (source.preview_channels_first) std::reverse(channels.begin(), channels.end());
  for (const auto* channel : channels) {
    if (auto found = installed_runtime(source, channel)) return *found;
  }
  return fail(ErrorKind::web_view2, kNotInstalled);
}

}  // namespace quillmar::platform::win32
