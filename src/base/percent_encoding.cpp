/*
 * Percent-encodes and decodes URL component text. A 256-entry table built at compile time holds
 * one bit per EncodeSet for each byte, so a membership test is a shift and a mask. The encoder
 * copies unchanged runs in one append and escapes the other bytes. The two decoders differ only in
 * how they treat a malformed "%": the lenient one keeps it, and the strict one rejects the whole
 * text.
 */
#include "base/percent_encoding.h"

#include <array>

#include "base/percent_decode.h"

namespace quillmar::base::url_detail {
namespace {

constexpr std::string_view kExtraFragment = " \"<>`";
constexpr std::string_view kExtraQuery = " \"#<>";
constexpr std::string_view kExtraPath = " \"#<>?^`{}";
constexpr std::string_view kExtraUserinfo = " \"#<>?^`{}/:;=@[\\]|";

constexpr bool in_c0_control_set(unsigned char byte) {
  return byte < 0x20 || byte > 0x7e;
}

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  // Each set's bit covers every byte below 0x20 or above 0x7E, plus that set's extra characters.
  // The bit index is the enum's value, and the six sets fit in the uint8_t entries.
  auto mark = [&table](std::string_view extra, int bit) {
    for (unsigned b = 0; b < 256; ++b) {
      if (in_c0_control_set(static_cast<unsigned char>(b))) table[b] |= 1u << bit;
    }
    for (char c : extra) table[static_cast<unsigned char>(c)] |= 1u << bit;
  };
  mark({}, static_cast<int>(EncodeSet::c0_control));
  mark(kExtraFragment, static_cast<int>(EncodeSet::fragment));
  mark(kExtraQuery, static_cast<int>(EncodeSet::query));
  mark(kExtraQuery, static_cast<int>(EncodeSet::special_query));
  // special_query gets the query bytes on the line above, and then "'" on its own.
  table['\''] |= 1u << static_cast<int>(EncodeSet::special_query);
  mark(kExtraPath, static_cast<int>(EncodeSet::path));
  mark(kExtraUserinfo, static_cast<int>(EncodeSet::userinfo));
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = make_table();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  return (kTable[byte] >> static_cast<int>(set)) & 1u;
}

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t plain_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // Only bytes in the set break the run. For example, "a b" with the fragment set appends "a",
    // then "%20", then "b" in the final append.
    if (!in_encode_set(byte, set)) continue;
    out.append(text.substr(plain_start, i - plain_start));
    const char escape[3] = {'%', kHex[byte >> 4], kHex[byte & 0xf]};
    out.append(escape, 3);
    plain_start = i + 1;
  }
  out.append(text.substr(plain_start));
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters, both hex: "%41%4" decodes to "A%4". A decoded byte is
    // not read again, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace quillmar::base::url_detail

namespace quillmar::base {

std::optional<std::string> percent_decode_strict(std::string_view text) {
  using url_detail::hex_value;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Any "%" without two hex digits after it, including a "%" at the very end, fails the whole
    // text instead of being kept.
    if (i + 2 >= text.size() || hex_value(text[i + 1]) < 0 || hex_value(text[i + 2]) < 0) {
      return std::nullopt;
    }
    out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
    i += 2;
  }
  return out;
}

}  // namespace quillmar::base
