/*
 * Parses, prints and orders semantic versions. VersionReader walks the text once with a single
 * cursor in a fixed order: major, dot, minor, dot, patch, an optional "-" pre-release and an
 * optional "+" build. Each step reports the first problem, naming the part being read. The
 * comparison helpers rank identifier lists part by part, so operator<=> agrees with the defaulted
 * ==: two versions compare equal only when every field matches text for text.
 */
#include "base/semver.h"

#include <algorithm>

namespace quillmar::base {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view id) {
  return std::all_of(id.begin(), id.end(), is_digit);
}

// Printable ASCII is quoted as it is; any other byte is shown as hex, so a tab becomes "byte
// 0x09".
std::string describe(char c) {
  if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) {
    return std::string{"'"} + c + "'";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  auto byte = static_cast<unsigned char>(c);
  return std::string{"byte 0x"} + kHex[byte >> 4] + kHex[byte & 0xf];
}

class VersionReader {
 public:
  explicit VersionReader(std::string_view text) : text_(text) {}

  Result<SemVer> read() {
    if (text_.empty()) return fail(ErrorKind::semver, "empty string, expected a semantic version");
    SemVer v;
    if (auto r = number("major", v.major); !r) return std::unexpected(r.error());
    if (auto r = dot("major", "minor"); !r) return std::unexpected(r.error());
    if (auto r = number("minor", v.minor); !r) return std::unexpected(r.error());
    if (auto r = dot("minor", "patch"); !r) return std::unexpected(r.error());
    if (auto r = number("patch", v.patch); !r) return std::unexpected(r.error());
    if (pos_ < text_.size() && text_[pos_] == '-') {
      ++pos_;
      if (auto r = identifiers("pre-release version", true, v.pre); !r) {
        return std::unexpected(r.error());
      }
    }
    if (pos_ < text_.size() && text_[pos_] == '+') {
      ++pos_;
      if (auto r = identifiers("build metadata", false, v.build); !r) {
        return std::unexpected(r.error());
      }
    }
    // Anything left after the last part fails, and the message names that part: "1.2.3-a$" reports
    // '$' "after pre-release version".
    if (pos_ < text_.size()) {
      return fail(ErrorKind::semver,
                  "unexpected character " + describe(text_[pos_]) + " after " +
                      (v.build.empty() ? v.pre.empty() ? std::string{"patch version number"}
                                                       : "pre-release version"
                                       : "build metadata"));
    }
    return v;
  }

 private:
  Result<void> number(const char* part, std::uint64_t& value) {
    const std::string name = std::string{part} + " version number";
    if (pos_ >= text_.size()) {
      return fail(ErrorKind::semver, "unexpected end of input while parsing " + name);
    }
    if (!is_digit(text_[pos_])) {
      return fail(ErrorKind::semver,
                  "unexpected character " + describe(text_[pos_]) + " while parsing " + name);
    }
    const std::size_t start = pos_;
    value = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_])) {
      auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      // The check comes before the multiply: 18446744073709551615 still parses, but raising the
      // last digit by one fails.
      if (value > (UINT64_MAX - digit) / 10) {
        return fail(ErrorKind::semver, "value of " + name + " exceeds the largest 64-bit number");
      }
      value = value * 10 + digit;
      ++pos_;
    }
    // The whole digit run is read before this check, so "01" fails on its leading zero while "0"
    // alone passes.
    if (text_[start] == '0' && pos_ - start > 1) {
      return fail(ErrorKind::semver, "invalid leading zero in " + name);
    }
    return {};
  }

  Result<void> dot(const char* after, const char* before) {
    if (pos_ >= text_.size()) {
      return fail(ErrorKind::semver, std::string{"unexpected end of input while parsing "} +
                                         before + " version number");
    }
    if (text_[pos_] != '.') {
      return fail(ErrorKind::semver, "unexpected character " + describe(text_[pos_]) + " after " +
                                         after + " version number");
    }
    ++pos_;
    return {};
  }

  Result<void> identifiers(const std::string& what, bool numeric_rules,
                           std::vector<std::string>& out) {
    while (true) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && is_identifier_char(text_[pos_])) ++pos_;
      auto id = text_.substr(start, pos_ - start);
      // An empty identifier has two causes. One is a stray character, so "1.2.3-$" reports '$'.
      // The other is a missing identifier at the end, before "+" or between dots, as in "1.2.3-"
      // or "1.2.3-a..b".
      if (id.empty()) {
        if (pos_ < text_.size() && text_[pos_] != '.' && text_[pos_] != '+') {
          return fail(ErrorKind::semver,
                      "unexpected character " + describe(text_[pos_]) + " in " + what);
        }
        return fail(ErrorKind::semver, "empty identifier segment in " + what);
      }
      // Only pre-release identifiers reject a leading zero, and only when they are all digits:
      // "01" fails there but passes in build metadata, and "0a" passes in both.
      if (numeric_rules && id.size() > 1 && id[0] == '0' && is_numeric(id)) {
        return fail(ErrorKind::semver, "invalid leading zero in " + what + " identifier");
      }
      out.emplace_back(id);
      // Any other character ends the list and is left for read(), which either takes a "+" or
      // reports the character.
      if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        continue;
      }
      return {};
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Compares digit strings of any length by value without converting them. Leading zeros are
// stripped, the longer remainder is the larger, and equal lengths compare as text. Equal values
// then fall back to the raw text, so "007" < "7" and "0" < "00".
std::strong_ordering compare_numeric_text(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view s) {
    auto first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
  };
  auto ta = trim(a), tb = trim(b);
  if (auto c = ta.size() <=> tb.size(); c != 0) return c;
  if (auto c = ta <=> tb; c != 0) return c;
  return a <=> b;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool na = is_numeric(a), nb = is_numeric(b);
  if (na && nb) return compare_numeric_text(a, b);
  // A numeric identifier ranks below any alphanumeric one, so "9" < "a1".
  if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
  return a <=> b;
}

std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // When one list is a prefix of the other, the shorter list ranks first: ["a"] < ["a", "1"].
  return a.size() <=> b.size();
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  return VersionReader{text}.read();
}

std::string SemVer::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre.size(); ++i) out += (i == 0 ? "-" : ".") + pre[i];
  for (std::size_t i = 0; i < build.size(); ++i) out += (i == 0 ? "+" : ".") + build[i];
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A version without pre-release identifiers ranks above one that has them, so 1.0.0-rc.1 <
  // 1.0.0.
  if (a.pre.empty() != b.pre.empty()) {
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_identifiers(a.pre, b.pre); c != 0) return c;
  // Build metadata breaks any remaining tie. An empty list is shorter, so 1.0.0 < 1.0.0+1.
  return compare_identifiers(a.build, b.build);
}

}  // namespace quillmar::base
