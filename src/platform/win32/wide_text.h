#pragma once

#include <string>
#include <string_view>

namespace quillmar::platform::win32 {

// The one place where UTF-8 meets the UTF-16 of the Windows API. Ill-formed input (bad UTF-8, a
// lone surrogate) becomes U+FFFD in either direction.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace quillmar::platform::win32
