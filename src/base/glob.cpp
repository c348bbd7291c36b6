/*
 * Splits shell-style patterns into tokens and matches whole texts against them one code point at a
 * time. tokenize_glob merges neighbouring literal bytes into one literal token and repeated stars
 * into one any_run. It reads each "[...]" set as a list of inclusive code-point ranges. match_glob
 * walks the tokens and the text together and remembers only the last star. On a mismatch, that
 * star takes one more character and matching resumes after it. The rules switch on ASCII case
 * folding and a protected leading dot.
 */
#include "base/glob.h"

namespace quillmar::base::glob_detail {
namespace {

// Length and value of the code point at text[pos]; an invalid sequence is one byte.
std::pair<std::size_t, char32_t> next_code_point(std::string_view text, std::size_t pos) {
  auto lead = static_cast<unsigned char>(text[pos]);
  // The lead byte sets the length: 0xxxxxxx is 1 byte, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
  // continuation byte or any other lead gets 0.
  std::size_t length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
  // A bad lead, or a sequence cut off at the end of the text, counts as one character whose value
  // is the lead byte.
  if (length <= 1 || text.size() - pos < length) return {1, lead};
  // 0x7F >> length keeps the lead's payload bits. For length 3 this is 0x0F, which is four bits.
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto b = static_cast<unsigned char>(text[pos + k]);
    // A missing continuation byte makes the lead alone one character, so the next scan starts at
    // the byte after it.
    if ((b & 0xC0) != 0x80) return {1, lead};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {length, cp};
}

char32_t other_case(char32_t c) {
  // Only ASCII letters change case. Set matching tries both forms when case folding is on.
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  return c;
}

GlobToken token_of(GlobToken::Kind kind) {
  GlobToken token;
  token.kind = kind;
  return token;
}

char fold(char c) {
  // Lowers only ASCII capitals. Bytes of multi-byte UTF-8 are never in A–Z, so they are compared
  // exactly.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

bool in_ranges(const GlobToken& token, char32_t c) {
  for (const auto& r : token.ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

bool set_matches(const GlobToken& token, char32_t c, const GlobRules& rules) {
  bool found =
      in_ranges(token, c) || (rules.ascii_case_insensitive && in_ranges(token, other_case(c)));
  return found != token.negated;
}

bool literal_matches(std::string_view literal, std::string_view text, std::size_t pos,
                     const GlobRules& rules) {
  // pos never goes past text.size(), so this subtraction cannot wrap.
  if (text.size() - pos < literal.size()) return false;
  // Folding compares byte by byte, so it only treats ASCII letters as equal across case.
  if (!rules.ascii_case_insensitive) return text.compare(pos, literal.size(), literal) == 0;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (fold(literal[i]) != fold(text[pos + i])) return false;
  }
  return true;
}

Result<GlobToken> read_set(std::string_view pattern, std::size_t& pos, std::size_t base_offset) {
  // `open` keeps the offset of "[" for error messages, and pos moves past it.
  const std::size_t open = pos++;
  GlobToken token = token_of(GlobToken::Kind::set);
  if (pos < pattern.size() && pattern[pos] == '!') {
    token.negated = true;
    ++pos;
  }
  bool first = true;
  // The first member after "[" or "[!" counts even if it is "]". For example, "[]a]" holds "]" and
  // "a".
  while (pos < pattern.size() && (first || pattern[pos] != ']')) {
    first = false;
    auto [length, low] = next_code_point(pattern, pos);
    pos += length;
    char32_t high = low;
    // A "-" followed by "]", or by the end of the pattern, is not a range; it is read as a member
    // on the next pass. For example, "[a-]" holds "a" and "-".
    if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']') {
      auto [high_length, cp] = next_code_point(pattern, pos + 1);
      high = cp;
      pos += 1 + high_length;
      // For example, "[z-a]" fails, and the reported offset is the offset of its "[".
      if (high < low) {
        return fail(ErrorKind::pattern, "reversed range in character set at offset " +
                                            std::to_string(base_offset + open));
      }
    }
    token.ranges.push_back({low, high});
  }
  // Running off the end means there is no closing "]". For example, "ab[c" with base_offset 0
  // reports offset 2.
  if (pos >= pattern.size()) {
    return fail(ErrorKind::pattern,
                "unterminated character set at offset " + std::to_string(base_offset + open));
  }
  // Steps past the closing "]".
  ++pos;
  return token;
}

}  // namespace

Result<std::vector<GlobToken>> tokenize_glob(std::string_view pattern, std::size_t base_offset) {
  std::vector<GlobToken> tokens;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    char c = pattern[pos];
    if (c == '*') {
      // Stars in a row become one any_run. "**" matches the same texts as "*", and extra stars
      // would only add backtracking.
      if (tokens.empty() || tokens.back().kind != GlobToken::Kind::any_run) {
        tokens.push_back(token_of(GlobToken::Kind::any_run));
      }
      ++pos;
    } else if (c == '?') {
      tokens.push_back(token_of(GlobToken::Kind::any_char));
      ++pos;
    } else if (c == '[') {
      auto set = read_set(pattern, pos, base_offset);
      if (!set) return std::unexpected(set.error());
      tokens.push_back(std::move(*set));
    } else {
      // Literal bytes are added to the previous literal token, so "ab?c" gives literal "ab",
      // any_char, then literal "c". A backslash has no escaping meaning, and a "]" outside a set
      // is a plain byte.
      if (tokens.empty() || tokens.back().kind != GlobToken::Kind::literal) {
        tokens.push_back(token_of(GlobToken::Kind::literal));
      }
      tokens.back().literal += c;
      ++pos;
    }
  }
  return tokens;
}

bool match_glob(const std::vector<GlobToken>& tokens, std::string_view text,
                const GlobRules& rules) {
  // The leading-dot rule applies only when the text starts with ".". Then only a literal token may
  // consume position 0.
  const bool protected_dot = rules.literal_leading_dot && !text.empty() && text[0] == '.';
  std::size_t ti = 0, pos = 0;
  // star_ti equal to tokens.size() means no star has been seen. star_pos is where the last star's
  // current match ends.
  std::size_t star_ti = tokens.size(), star_pos = 0;
  while (true) {
    bool advanced = false;
    if (ti < tokens.size()) {
      const auto& token = tokens[ti];
      switch (token.kind) {
        case GlobToken::Kind::any_run:
          // A star first matches nothing, and the backtracking step below widens it.
          star_ti = ti++;
          star_pos = pos;
          continue;
        case GlobToken::Kind::literal:
          if (literal_matches(token.literal, text, pos, rules)) {
            pos += token.literal.size();
            advanced = true;
          }
          break;
        case GlobToken::Kind::any_char:
        case GlobToken::Kind::set:
          // "?" and sets consume exactly one code point, and never a protected leading dot.
          if (pos < text.size() && !(protected_dot && pos == 0)) {
            auto [length, cp] = next_code_point(text, pos);
            if (token.kind == GlobToken::Kind::any_char || set_matches(token, cp, rules)) {
              pos += length;
              advanced = true;
            }
          }
          break;
      }
      if (advanced) {
        ++ti;
        continue;
      }
    } else if (pos == text.size()) {
      return true;
    }
    // Mismatch: let the last "*" take one more character and retry what follows it.
    if (star_ti == tokens.size() || star_pos >= text.size() || (protected_dot && star_pos == 0)) {
      // Fails when there is no star to widen, when the star has no text left to take, or when the
      // star sits at a protected leading dot. For example, with that rule on, "*x" does not match
      // ".x".
      return false;
    }
    // For example, matching "*.txt" against "a.txt": the star grows from 0 to 1 character, and
    // then ".txt" matches the rest.
    star_pos += next_code_point(text, star_pos).first;
    pos = star_pos;
    ti = star_ti + 1;
  }
}

}  // namespace quillmar::base::glob_detail
