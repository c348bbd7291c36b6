/*
 * Converts between UTF-8 and UTF-16 through the system's code-page calls, and in a second pair
 * keeps unpaired surrogates as three-byte forms so that text from Windows survives a round trip.
 * Each keeping call sends valid stretches through the plain converters and writes only the lone
 * surrogates itself.
 */
#include "platform/win32/utf16.h"

#include <windows.h>

namespace quillmar::platform::win32 {

std::wstring to_utf16(std::string_view text) {
  if (text.empty()) return {};
  // A first call with no output buffer returns the length needed; the second fills a string of
  // exactly that size.
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

namespace {

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The length of the surrogate's three-byte form at `at`, or 0.
std::size_t surrogate_form_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  // Only the surrogate range matches: 0xED, then 0xA0 to 0xBF, then a continuation byte, which
  // covers D800 to DFFF; the size check keeps all three reads inside the string.
  if (text.size() - at < 3 || byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF ||
      byte(2) < 0x80 || byte(2) > 0xBF) {
    return 0;
  }
  return 3;
}

}  // namespace

std::string to_utf8_keeping_surrogates(std::wstring_view text) {
  std::string narrow;
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    wchar_t unit = text[at];
    // A proper high-low pair is skipped and left in the stretch that to_utf8 converts.
    if (is_high_surrogate(unit) && at + 1 < text.size() && is_low_surrogate(text[at + 1])) {
      ++at;
      continue;
    }
    if (!is_high_surrogate(unit) && !is_low_surrogate(unit)) continue;
    narrow += to_utf8(text.substr(from, at - from));
    // Unit 0xD800 gives ED A0 80: 0xE0|0xD, then 0x80|0x20, then 0x80|0x00.
    narrow += static_cast<char>(0xE0 | (unit >> 12));
    narrow += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    narrow += static_cast<char>(0x80 | (unit & 0x3F));
    from = at + 1;
  }
  return narrow + to_utf8(text.substr(from));
}

std::wstring to_utf16_keeping_surrogates(std::string_view text) {
  std::wstring wide;
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (surrogate_form_at(text, at) == 0) continue;
    wide += to_utf16(text.substr(from, at - from));
    // ED A0 80 reads back as 0xD000 | 0x800 | 0 = 0xD800; two such forms in a row become two
    // units, which then make a pair.
    wide += static_cast<wchar_t>(((text[at] & 0x0F) << 12) | ((text[at + 1] & 0x3F) << 6) |
                                 (text[at + 2] & 0x3F));
    at += 2;
    from = at + 1;
  }
  return wide + to_utf16(text.substr(from));
}

}  // namespace quillmar::platform::win32
