#include "base/url_pattern_component.h"

namespace quillmar::base::url_pattern_detail {
namespace {

bool is_identifier_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The pattern text of canonical pieces, with pattern syntax in fixed text escaped.
std::string canonical_text(const std::vector<std::string>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += '*';
    const auto& piece = pieces[i];
    for (std::size_t k = 0; k < piece.size(); ++k) {
      char c = piece[k];
      // A ':' that would start a named group on reparsing is escaped. ':' before a digit is left
      // alone, for example "a:1".
      bool named = c == ':' && k + 1 < piece.size() && is_identifier_start(piece[k + 1]);
      if (named || std::string_view{"\\*?+(){}"}.find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
  return out;
}

}  // namespace

Result<PatternComponent> PatternComponent::compile(std::string_view name, std::string_view pattern,
                                                   const Canonicalizer& canonicalize) {
  auto refuse = [&](std::string_view what) {
    return fail(ErrorKind::url_pattern, "unsupported URL pattern syntax: " + std::string{what} +
                                            " in the " + std::string{name} + " " + quoted(pattern));
  };
  PatternComponent component;
  std::vector<std::string> raw(1);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    switch (c) {
      case '\\':
        if (i + 1 == pattern.size()) {
          return fail(ErrorKind::url_pattern, "invalid URL pattern: trailing \"\\\" in the " +
                                                  std::string{name} + " " + quoted(pattern));
        }
        // The escaped character joins the current fixed piece and never acts as pattern syntax, so
        // "\*" stays a literal star.
        raw.back() += pattern[++i];
        break;
      case '*':
        // "**", "*?" and "*+" are refused rather than read as two wildcards or a wildcard with a
        // modifier.
        if (i + 1 < pattern.size() &&
            (pattern[i + 1] == '*' || pattern[i + 1] == '?' || pattern[i + 1] == '+')) {
          return refuse("modifier after \"*\"");
        }
        raw.emplace_back();
        break;
      case '?':
      case '+':
        return fail(ErrorKind::url_pattern, "invalid URL pattern: unescaped \"" +
                                                std::string(1, c) + "\" in the " +
                                                std::string{name} + " " + quoted(pattern));
      case '(':
      case ')':
        return refuse("regular expression group");
      case '{':
      case '}':
        return refuse("group");
      case ':':
        if (i + 1 < pattern.size() && is_identifier_start(pattern[i + 1])) {
          return refuse("named group");
        }
        raw.back() += c;
        break;
      default:
        raw.back() += c;
    }
  }
  // n stars give n+1 pieces, some possibly empty. Empty pieces skip canonicalisation, so "*" has
  // two empty pieces.
  component.wild_ = raw.size() > 1;
  for (const auto& piece : raw) {
    if (piece.empty()) {
      component.pieces_.emplace_back();
      continue;
    }
    auto canonical = canonicalize(piece);
    if (!canonical) {
      return fail(ErrorKind::url_pattern, "invalid URL pattern: the " + std::string{name} + " " +
                                              quoted(pattern) +
                                              " does not parse: " + canonical.error().message());
    }
    component.pieces_.push_back(std::move(*canonical));
  }
  component.text_ = canonical_text(component.pieces_);
  return component;
}

bool PatternComponent::matches(std::string_view value) const {
  if (!wild_) return value == pieces_[0];
  if (matches_everything()) return true;
  const auto& first = pieces_.front();
  const auto& last = pieces_.back();
  // This check stops the prefix and suffix from sharing characters. For pieces "/a" and "a", the
  // value "/a" has size 2, less than 3, so it fails even though it both starts and ends correctly.
  if (value.size() < first.size() + last.size()) return false;
  if (!value.starts_with(first) || !value.ends_with(last)) return false;
  // Each middle piece is taken at its first place; any later place leaves less room.
  std::size_t pos = first.size();
  const std::size_t end = value.size() - last.size();
  for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const auto& piece = pieces_[i];
    auto found = value.substr(0, end).find(piece, pos);
    if (found == std::string_view::npos) return false;
    pos = found + piece.size();
  }
  return true;
}

}  // namespace quillmar::base::url_pattern_detail
