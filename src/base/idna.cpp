/*
 * Converts a host to its ASCII form, one label at a time. A pure-ASCII host is lowered, and only
 * its "xn--" labels are decoded, checked and re-encoded. Any other host is decoded from UTF-8. The
 * code points of each label are then lowered through small per-script tables and Punycode-encoded.
 * A label is refused if it needs more than lower-casing, if its decoded form is not already lower
 * case, or if its decoded form does not pass the checks again.
 */
#include "base/idna.h"

#include <optional>

#include "base/punycode.h"

namespace quillmar::base::url_detail {
namespace {

constexpr std::string_view kAcePrefix = "xn--";

Error invalid_domain() {
  return Error{ErrorKind::url, "invalid international domain name"};
}

// Shares ErrorKind::url with invalid_domain. Only the message tells a name outside the supported
// characters apart from a malformed one.
Error unsupported_label() {
  return Error{ErrorKind::url,
               "unsupported international domain name: a label needs a Unicode mapping"};
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

bool starts_with_ace_prefix(std::string_view label) {
  if (label.size() < kAcePrefix.size()) return false;
  for (std::size_t i = 0; i < kAcePrefix.size(); ++i) {
    if (ascii_lower(label[i]) != kAcePrefix[i]) return false;
  }
  return true;
}

std::optional<char32_t> lower_latin(char32_t c) {
  // Latin-1 capitals lower by adding 0x20. 0xD7 and 0xF7 are not letters and get no mapping.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // ß and the Latin-1 small letters map to themselves.
  if (c == 0xDF || (c >= 0xE0 && c <= 0xFF && c != 0xF7)) return c;
  // Anything left outside Latin Extended-A (0x100–0x17F) is unsupported.
  if (c < 0x100 || c > 0x17F) return std::nullopt;
  switch (c) {
    // These code points have no plain lower-casing here, so they are refused as unsupported.
    case 0x130:
    case 0x132:
    case 0x133:
    case 0x13F:
    case 0x140:
    case 0x149:
    case 0x17F:
      return std::nullopt;
    // Small letters with no capital neighbour in this block, valid as they are.
    case 0x131:
    case 0x138:
      return c;
    case 0x178:
      // Its small form lies in Latin-1, away from the pairing below.
      return 0xFF;
    default:
      break;
  }
  // Capitals and small letters sit next to each other. Up to 0x137 and from 0x14A to 0x177 the
  // capital is even; elsewhere it is odd. For example, 0x100 maps to 0x101, 0x139 to 0x13A, and
  // 0x101 to itself.
  const bool even_upper = c <= 0x137 || (c >= 0x14A && c <= 0x177);
  const bool upper = even_upper ? c % 2 == 0 : c % 2 == 1;
  return upper ? c + 1 : c;
}

std::optional<char32_t> lower_greek(char32_t c) {
  switch (c) {
    // Capitals with tonos do not follow a single offset. For example, 0x388 + 0x25 gives 0x3AD.
    case 0x386:
      return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
      return c + 0x25;
    case 0x38C:
      return 0x3CC;
    case 0x38E:
    case 0x38F:
      return c + 0x3F;
    // 0x390 lies outside both ranges below and would otherwise be refused.
    case 0x390:
    case 0x3B0:
      return c;
    default:
      break;
  }
  // Capitals lower by 0x20. 0x3A2 is unassigned and is skipped.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  // Small letters map to themselves. The rest of the Greek block is unsupported.
  if (c >= 0x3AC && c <= 0x3CE) return c;
  return std::nullopt;
}

std::optional<char32_t> lower_cyrillic(char32_t c) {
  // 0x400–0x40F lower by 0x50, for example 0x401 to 0x451. 0x410–0x42F lower by 0x20.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x430 && c <= 0x45F) return c;
  return std::nullopt;
}

// These scripts have no case, so plain_mapping returns their characters unchanged.
bool is_plain_east_asian(char32_t c) {
  return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3);
}

// The valid form of `c` when lower-casing is the only mapping it needs.
std::optional<char32_t> plain_mapping(char32_t c) {
  // ASCII is only lowered here. Which ASCII characters a host may hold is not checked in this
  // function.
  if (c < 0x80) return static_cast<char32_t>(ascii_lower(static_cast<char>(c)));
  if (c < 0x180) return lower_latin(c);
  if (c >= 0x370 && c < 0x400) return lower_greek(c);
  if (c >= 0x400 && c < 0x460) return lower_cyrillic(c);
  if (is_plain_east_asian(c)) return c;
  return std::nullopt;
}

bool decode_utf8(std::string_view text, std::u32string& out) {
  // The smallest code point each length may encode. A longer-than-needed (overlong) form is
  // refused, for example C0 80 for NUL.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (lead < 0x80) {
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
    } else {
      return false;
    }
    if (text.size() - i < extra + 1) return false;
    // 0x3F >> extra keeps the lead's payload: 5 bits for 2 bytes, 4 for 3 and 3 for 4.
    char32_t cp = extra == 0 ? lead : (lead & (0x3F >> extra));
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Surrogates and values above 0x10FFFF are refused along with overlong forms.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out += cp;
    i += extra + 1;
  }
  return true;
}

bool all_ascii(std::u32string_view label) {
  for (char32_t c : label) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Checks an "xn--" label (already lowered) and returns its canonical form.
Result<std::string> checked_ace_label(std::string_view label) {
  // Both callers pass a label that is already lowered, so the prefix is exactly "xn--".
  auto decoded = punycode_decode(label.substr(kAcePrefix.size()));
  // A label that decodes to nothing, or only to ASCII, is refused. Such an ASCII label should
  // never have been encoded.
  if (!decoded || decoded->empty() || all_ascii(*decoded)) return std::unexpected(invalid_domain());
  for (char32_t c : *decoded) {
    auto mapped = plain_mapping(c);
    if (!mapped) return std::unexpected(unsupported_label());
    // A decoded character that lower-casing would change means the label was not encoded from the
    // valid form, for example an encoded capital.
    if (*mapped != c) return std::unexpected(invalid_domain());
  }
  // A decoded label that itself spells the "xn--" prefix is refused.
  if (decoded->size() >= 4 && (*decoded)[0] == 'x' && (*decoded)[1] == 'n' &&
      (*decoded)[2] == '-' && (*decoded)[3] == '-') {
    return std::unexpected(invalid_domain());
  }
  // Re-encoding makes the returned label this encoder's spelling of the decoded text, rather than
  // the input as given.
  auto encoded = punycode_encode(*decoded);
  if (!encoded) return std::unexpected(invalid_domain());
  return std::string{kAcePrefix} + *encoded;
}

Result<std::string> unicode_label_to_ascii(std::u32string_view label) {
  std::u32string mapped;
  mapped.reserve(label.size());
  for (char32_t c : label) {
    auto m = plain_mapping(c);
    if (!m) return std::unexpected(unsupported_label());
    mapped += *m;
  }
  // An "xn--" label must be all Punycode; one with other characters spells nothing.
  if (mapped.starts_with(U"xn--") && !all_ascii(mapped)) return std::unexpected(invalid_domain());
  if (all_ascii(mapped)) {
    std::string ascii(mapped.begin(), mapped.end());
    // An ASCII label inside a non-ASCII host gets the same "xn--" check as in the ASCII path. For
    // example, "XN--..." is lowered first and then checked.
    if (starts_with_ace_prefix(ascii)) return checked_ace_label(ascii);
    return ascii;
  }
  auto encoded = punycode_encode(mapped);
  if (!encoded) return std::unexpected(invalid_domain());
  return std::string{kAcePrefix} + *encoded;
}

Result<std::string> ascii_domain_to_ascii(std::string_view domain) {
  std::string lowered;
  lowered.reserve(domain.size());
  for (char c : domain) lowered += ascii_lower(c);
  // With no "xn--" anywhere after lowering, the lowered host is the answer. For example,
  // "Example.COM" gives "example.com".
  if (lowered.find(kAcePrefix) == std::string::npos) return lowered;

  std::string out;
  out.reserve(lowered.size());
  std::size_t start = 0;
  while (true) {
    // Labels are split on "."; empty labels, such as one after a trailing dot, are copied as they
    // are.
    auto dot = lowered.find('.', start);
    auto end = dot == std::string::npos ? lowered.size() : dot;
    auto label = std::string_view{lowered}.substr(start, end - start);
    if (starts_with_ace_prefix(label)) {
      auto checked = checked_ace_label(label);
      if (!checked) return checked;
      out += *checked;
    } else {
      out += label;
    }
    if (dot == std::string::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  // A single byte of 0x80 or more sends the whole host down the Unicode path.
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return ascii_domain_to_ascii(domain);

  std::u32string code_points;
  // Malformed UTF-8 makes the whole host fail.
  if (!decode_utf8(domain, code_points)) return std::unexpected(invalid_domain());
  std::string out;
  out.reserve(domain.size() + 8);
  std::size_t start = 0;
  // Using "<=" lets the loop see an empty label after a trailing dot, which maps to "". The break
  // on npos ends the loop.
  while (start <= code_points.size()) {
    auto dot = code_points.find(U'.', start);
    auto end = dot == std::u32string::npos ? code_points.size() : dot;
    auto label =
        unicode_label_to_ascii(std::u32string_view{code_points}.substr(start, end - start));
    if (!label) return label;
    out += *label;
    if (dot == std::u32string::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace quillmar::base::url_detail
