/*
 * Compiles URL pattern components and matches them against URL parts. compile splits a pattern at
 * each unescaped "*" into fixed pieces, refuses group and modifier syntax, and passes each
 * non-empty piece through the caller's canonicalizer. The canonical pieces are then joined back
 * into escaped pattern text. matches uses only the stored pieces: exact equality when there was no
 * "*", and otherwise a prefix, suffix and in-order middle-piece search.
 */
#include "base/url_host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/idna.h"
#include "base/percent_encoding.h"

namespace quillmar::base::url_detail {
namespace {

// The explicit length keeps the leading '\0' inside the view; built from the bare literal, the
// view would stop at that byte and be empty.
constexpr std::string_view kForbiddenHost{"\0\t\n\r #/:<>?@[\\]^|", 18};

// Builds a 256-entry lookup indexed by byte. The domain variant adds every C0 control, '%' and
// 0x7f on top of the host set, so it is a strict superset.
constexpr std::array<bool, 256> make_forbidden_table(bool domain) {
  std::array<bool, 256> table{};
  for (char c : kForbiddenHost) table[static_cast<unsigned char>(c)] = true;
  if (domain) {
    for (unsigned c = 0; c < 0x20; ++c) table[c] = true;
    table['%'] = true;
    table[0x7f] = true;
  }
  return table;
}

constexpr auto kForbiddenHostTable = make_forbidden_table(false);
constexpr auto kForbiddenDomainTable = make_forbidden_table(true);

bool is_forbidden_host_byte(unsigned char c) {
  return kForbiddenHostTable[c];
}
bool is_forbidden_domain_byte(unsigned char c) {
  return kForbiddenDomainTable[c];
}

auto invalid_ipv4() {
  return fail(ErrorKind::url, "invalid IPv4 address");
}
auto invalid_ipv6() {
  return fail(ErrorKind::url, "invalid IPv6 address");
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// One part of an IPv4 address in decimal, "0x" hex or "0" octal; values past 2^32 saturate, as
// any of them already makes the address invalid.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = hex_digit(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    if (value > (1ull << 33)) value = 1ull << 33;
  }
  return value;
}

// Always returns at least one part: "" gives [""], "a." gives ["a", ""], and "1..2" gives ["1",
// "", "2"], whose empty middle part then fails number parsing.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Looks only at the last dot-separated label, after dropping one trailing dot. "a.b.1" and "a.0x"
// count as numeric (a bare "0x" parses as zero), "a.b" does not, and "." alone is false.
bool ends_in_a_number(std::string_view domain) {
  if (domain.ends_with('.')) {
    if (domain.size() == 1) return false;
    domain.remove_suffix(1);
  }
  auto dot = domain.rfind('.');
  auto last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  bool all_digits = !last.empty();
  for (char c : last) all_digits = all_digits && is_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_dots(domain);
  // A single trailing dot is tolerated, so "1.2.3.4." reads as four parts.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return invalid_ipv4();
  std::array<std::uint64_t, 4> numbers{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto number = parse_ipv4_number(parts[i]);
    if (!number) return invalid_ipv4();
    if (i + 1 < parts.size() && *number > 255) return invalid_ipv4();
    numbers[i] = *number;
  }
  const std::size_t count = parts.size();
  const std::uint64_t last = numbers[count - 1];
  // The last part must fit in the bytes that are left: below 2^32 for one part and below 256 for
  // four.
  if (last >= (1ull << (8 * (5 - count)))) return invalid_ipv4();
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xff);
    if (shift != 0) out += '.';
  }
  return out;
}

// Returns the eight 16-bit pieces. compress records the piece index where "::" stood. The pieces
// after it are parsed contiguously and then moved to the end of the array.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6_pieces(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0, p = 0;
  std::optional<std::size_t> compress;
  auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  const bool end_of_input = input.empty();
  // A leading ':' must be the start of "::", which takes effect before the first piece; a lone
  // ":1" fails here.
  if (!end_of_input && at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    p = 2;
    compress = ++piece;
  }
  while (p < input.size()) {
    if (piece == 8) return std::nullopt;
    if (input[p] == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    while (length < 4 && p < input.size() && hex_digit(input[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(input[p]));
      ++p;
      ++length;
    }
    // A '.' means the hex digits just read were really the start of a dotted IPv4 tail. The scan
    // rewinds over them and reads four decimal bytes with no leading zeros, two bytes per piece,
    // so it needs at most six pieces before it.
    if (p < input.size() && input[p] == '.') {
      if (length == 0 || piece > 6) return std::nullopt;
      p -= length;
      int numbers_seen = 0;
      while (p < input.size()) {
        if (numbers_seen > 0) {
          if (input[p] != '.' || numbers_seen >= 4) return std::nullopt;
          ++p;
        }
        if (p >= input.size() || !is_digit(input[p])) return std::nullopt;
        int part = -1;
        while (p < input.size() && is_digit(input[p])) {
          int digit = input[p] - '0';
          if (part == 0) return std::nullopt;
          part = part < 0 ? digit : part * 10 + digit;
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (p < input.size() && input[p] == ':') {
      ++p;
      if (p >= input.size()) return std::nullopt;
    } else if (p < input.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // For "1::2", pieces are [1, 2, 0…] with compress 1 and piece 2. One swap moves the 2 into slot
  // 7, leaving 1,0,0,0,0,0,0,2.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// Compresses the first longest run of at least two zero pieces. Digits are lowercase without
// leading zeros. [0x2001, 0xdb8, 0, 0, 0, 0, 0, 1] becomes "[2001:db8::1]", and [1, 0, …, 0]
// becomes "[1::]".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  std::optional<std::size_t> compress;
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t run = 0;
    while (i + run < 8 && address[i + run] == 0) ++run;
    if (run > best) {
      best = run;
      compress = i;
    }
    i += run == 0 ? 1 : run;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    // Only one ':' is added mid-address because the previous piece already wrote its trailing ':'.
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned nibble = (address[i] >> shift) & 0xf;
      if (leading && nibble == 0 && shift != 0) continue;
      leading = false;
      out += kHex[nibble];
    }
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// '%' is let through here and left as it is, while other forbidden bytes fail. The rest is
// percent-encoded with the C0-control set.
Result<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (c != '%' && is_forbidden_host_byte(static_cast<unsigned char>(c))) {
      return fail(ErrorKind::url, "invalid host character");
    }
  }
  std::string out;
  append_percent_encoded(out, input, EncodeSet::c0_control);
  return out;
}

}  // namespace

// The order matters. Bracketed IPv6 comes first, then opaque hosts for non-special schemes, then
// the domain path: percent-decode, domain_to_ascii, the forbidden-byte check, and finally an IPv4
// parse when the last label is numeric.
Result<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return invalid_ipv6();
    auto pieces = parse_ipv6_pieces(input.substr(1, input.size() - 2));
    if (!pieces) return invalid_ipv6();
    return serialize_ipv6(*pieces);
  }
  if (!special) return parse_opaque_host(input);

  // Decoding is done only when a '%' is present, so the encoded bytes are checked after
  // conversion, not before.
  auto ascii = input.find('%') == std::string_view::npos ? domain_to_ascii(input)
                                                         : domain_to_ascii(percent_decode(input));
  if (!ascii) return ascii;
  if (ascii->empty()) return fail(ErrorKind::url, "empty host");
  for (char c : *ascii) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) {
      return fail(ErrorKind::url, "invalid domain character");
    }
  }
  // When the last label looks numeric, the whole host must be an IPv4 address. "example.1" fails
  // because "example" is no number, rather than falling back to a domain.
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace quillmar::base::url_detail
