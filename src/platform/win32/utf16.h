#pragma once

#include <string>
#include <string_view>

namespace quillmar::platform::win32 {

// UTF-8 to UTF-16 and back, for the wide-character system calls. Invalid sequences become
// U+FFFD.
std::wstring to_utf16(std::string_view text);
std::string to_utf8(std::wstring_view text);

}  // namespace quillmar::platform::win32
