/*
 * Reads the current user's Internet Settings proxy values from the registry into an
 * InternetSettings. The enable flag is read first, and the two texts only when it is set, so a
 * disabled setting leaves them empty. A value that is missing, of another type or unreadable reads
 * as false or empty.
 */
#include "platform/win32/internet_settings.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {
namespace {

constexpr const wchar_t* kInternetSettings =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Proxy texts are host lists; a value beyond this is not one.
constexpr DWORD kMaxTextBytes = 64 * 1024;

std::string text_value(const wchar_t* name) {
  DWORD size = 0;
  // The first call passes no buffer and only asks for the size in bytes, terminator included.
  if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS ||
      size == 0 || size > kMaxTextBytes) {
    return {};
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD capacity = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, text.data(),
                   &capacity) != ERROR_SUCCESS) {
    return {};
  }
  // capacity now holds the bytes written. For example, 10 bytes give 5 characters, the last a null
  // that the next loop trims.
  text.resize(capacity / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return to_utf8(text);
}

bool flag_value(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  return RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_DWORD, nullptr, &value,
                      &size) == ERROR_SUCCESS &&
         value != 0;
}

}  // namespace

InternetSettings read_internet_settings() {
  InternetSettings settings;
  settings.proxy_enabled = flag_value(L"ProxyEnable");
  if (!settings.proxy_enabled) return settings;
  settings.proxy_server = text_value(L"ProxyServer");
  settings.proxy_override = text_value(L"ProxyOverride");
  return settings;
}

}  // namespace quillmar::platform::win32
