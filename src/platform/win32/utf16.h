#pragma once

#include <string>
#include <string_view>

namespace quillmar::platform::win32 {

// UTF-8 to UTF-16 and back, for the wide-character system calls. Invalid sequences become
// U+FFFD.
std::wstring to_utf16(std::string_view text);
std::string to_utf8(std::wstring_view text);

// The same, for text that Windows holds but never checked (arguments, environment values): an
// unpaired surrogate, which to_utf8 would replace, is written as its own three bytes (the form
// WTF-8 gives it, which no valid UTF-8 holds), and read back as that surrogate. Such text goes
// back to Windows as it came; a rule that needs Unicode finds it not valid UTF-8.
std::string to_utf8_keeping_surrogates(std::wstring_view text);
std::wstring to_utf16_keeping_surrogates(std::string_view text);

}  // namespace quillmar::platform::win32
