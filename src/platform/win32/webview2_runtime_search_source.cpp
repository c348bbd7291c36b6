// What the WebView2 runtime search reads on this machine: two environment variables, the update
// service's ClientState keys and the files themselves.
#include <windows.h>

#include "platform/executable_path.h"
#include "platform/win32/webview2_runtime_locator.h"

namespace quillmar::platform::win32 {
namespace {

// Registry texts and paths are at most this long; a longer value counts as none.
constexpr DWORD kMaxChars = 32768;

std::wstring environment_value(const wchar_t* name) {
  std::wstring value(kMaxChars, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), kMaxChars);
  if (length == 0 || length >= kMaxChars) return {};
  value.resize(length);
  return value;
}

// The 32-bit view: where the runtime's installer writes, on 32- and 64-bit Windows alike.
std::wstring read_version_folder(RegistryRoot root, const std::wstring& key) {
  HKEY opened = nullptr;
  HKEY base = root == RegistryRoot::current_user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  if (RegOpenKeyExW(base, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring value(kMaxChars, L'\0');
  DWORD bytes = kMaxChars * sizeof(wchar_t);
  LSTATUS read =
      RegGetValueW(opened, nullptr, L"EBWebView", RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
  RegCloseKey(opened);
  if (read != ERROR_SUCCESS || bytes < sizeof(wchar_t)) return {};
  value.resize(bytes / sizeof(wchar_t) - 1);  // without the terminating zero
  return value;
}

bool is_file(const std::filesystem::path& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

RuntimeSearchSource system_runtime_search_source() {
  RuntimeSearchSource source;
  source.fixed_folder = environment_value(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
  source.preview_channels_first = environment_value(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE") == L"1";
  if (auto exe = current_executable_path()) source.program_folder = exe->parent_path();
  source.read_version_folder = read_version_folder;
  source.is_file = is_file;
  return source;
}

}  // namespace quillmar::platform::win32
