#include "platform/win32/file_names.h"

#include "platform/file_system.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace win32 {
namespace {

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (with the superscript digits too) name
// devices, with any extension and blanks after them: Windows opens the device, not a file.
bool is_device_name(std::wstring_view name) {
  std::wstring base(name.substr(0, name.find_first_of(L".:")));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (base == device) return true;
  }
  if (base.size() != 4 || (!base.starts_with(L"COM") && !base.starts_with(L"LPT"))) return false;
  wchar_t digit = base[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
         digit == L'\u00B3';
}

}  // namespace

// Win32 drops a final dot or blank from a name, so what is made under such a name cannot be
// opened again under it.
std::string unusable_name(std::wstring_view name) {
  if (is_device_name(name)) return to_utf8(name) + " names a device";
  if (name.ends_with(L'.') || name.ends_with(L' ')) {
    return to_utf8(name) + " ends in a dot or a blank";
  }
  return {};
}

}  // namespace win32

// Upper case unit by unit, as the file system's table maps each unit; the pairs that make a
// character beyond the first plane stay as they are, as NTFS leaves them.
std::string case_folded(std::string_view name) {
  std::string folded(name);
  bool ascii = true;
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (ascii) return folded;
  std::wstring wide = win32::to_utf16(name);
  std::wstring upper(wide.size(), L'\0');
  int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                             static_cast<int>(wide.size()), upper.data(),
                             static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length != static_cast<int>(wide.size())) return folded;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] >= 0xD800 && wide[i] <= 0xDFFF) upper[i] = wide[i];
  }
  return win32::to_utf8(upper);
}

}  // namespace quillmar::platform
