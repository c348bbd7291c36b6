/*
 * Splits a constructor string into URL pattern component texts in two passes. tokenize turns the
 * input into pattern tokens (wildcards, names, regexp groups, braces, escapes, plain characters)
 * that always end in an end token. ConstructorStringParser then walks those tokens through a state
 * machine from protocol to hash. Each state watches for the separator that ends its component, and
 * change_state copies the raw input between component_start_ and the current token into parts_.
 * Some states instead rewind to the component start and rescan the same tokens under a new state,
 * so the token index can move backwards.
 */
#include "base/url_pattern_parser.h"

#include <vector>

namespace quillmar::base::url_pattern_detail {
namespace {

enum class TokenType {
  character,
  escaped,
  asterisk,
  modifier,
  name,
  regexp,
  open,
  close,
  invalid,
  end
};

struct Token {
  TokenType type;
  std::size_t index;  // where the token starts in the input
  // For an escaped token this holds only the character after the backslash, while index still
  // points at the backslash, so component_string copies the raw escape.
  std::string_view value;
};

// Bytes of 0x80 and above count as identifier characters, so every byte of a multibyte UTF-8
// letter stays inside a name token.
bool is_identifier_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool is_identifier_part(char c) {
  return is_identifier_start(c) || (c >= '0' && c <= '9');
}

// The end of a "(...)" group that starts at `open`, or npos when it is not closed.
std::size_t regexp_end(std::string_view input, std::size_t open) {
  // Nesting is counted, so "(a(b))" ends after the outer ")". A backslash skips the next
  // character, so an escaped parenthesis neither opens nor closes. The result is one past the
  // closing parenthesis.
  int depth = 1;
  for (std::size_t i = open + 1; i < input.size(); ++i) {
    if (input[i] == '\\') {
      ++i;
    } else if (input[i] == '(') {
      ++depth;
    } else if (input[i] == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::vector<Token> tokenize(std::string_view input) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto add = [&](TokenType type, std::size_t length) {
    tokens.push_back({type, i, input.substr(i, length)});
    i += length;
  };
  while (i < input.size()) {
    char c = input[i];
    if (c == '*') {
      add(TokenType::asterisk, 1);
    } else if (c == '?' || c == '+') {
      add(TokenType::modifier, 1);
    } else if (c == '\\') {
      if (i + 1 == input.size()) {
        add(TokenType::invalid, 1);
      } else {
        tokens.push_back({TokenType::escaped, i, input.substr(i + 1, 1)});
        i += 2;
      }
    } else if (c == '{') {
      add(TokenType::open, 1);
    } else if (c == '}') {
      add(TokenType::close, 1);
    } else if (c == ':' && i + 1 < input.size() && is_identifier_start(input[i + 1])) {
      std::size_t end = i + 1;
      while (end < input.size() && is_identifier_part(input[end])) ++end;
      add(TokenType::name, end - i);
    } else if (c == '(') {
      auto end = regexp_end(input, i);
      // An unclosed '(' becomes a one-character invalid token, and scanning resumes right after
      // it.
      if (end == std::string_view::npos) {
        add(TokenType::invalid, 1);
      } else {
        add(TokenType::regexp, end - i);
      }
    } else {
      add(TokenType::character, 1);
    }
  }
  // The end token sits at input.size(), so component_string can measure the last component against
  // it, and safe_token clamps lookahead past the end to it.
  tokens.push_back({TokenType::end, input.size(), {}});
  return tokens;
}

enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done
};

std::optional<Part> part_of(State state) {
  switch (state) {
    case State::protocol:
      return Part::protocol;
    case State::username:
      return Part::username;
    case State::password:
      return Part::password;
    case State::hostname:
      return Part::hostname;
    case State::port:
      return Part::port;
    case State::pathname:
      return Part::pathname;
    case State::search:
      return Part::search;
    case State::hash:
      return Part::hash;
    default:
      return std::nullopt;
  }
}

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, const SpecialSchemeTest& special)
      : input_(input), tokens_(tokenize(input)), special_(special) {}

  Result<PatternParts> run();

 private:
  const Token& safe_token(std::size_t i) const {
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }

  // True only for a one-character token equal to c that is plain text, an escape of c or an
  // invalid token; names, wildcards, groups and braces never count. Lookahead past the end hits
  // the end token, whose empty value fails.
  bool is_plain_char(std::size_t i, char c) const {
    const auto& token = safe_token(i);
    if (token.value.size() != 1 || token.value[0] != c) return false;
    return token.type == TokenType::character || token.type == TokenType::escaped ||
           token.type == TokenType::invalid;
  }

  // A '?' starts the search unless it directly follows a name, regexp group, closing brace or '*',
  // where it is a modifier. In "/:id?x" the '?' follows ":id" and stays in the pathname; in "/a?x"
  // it starts the search.
  bool is_search_prefix() const {
    if (is_plain_char(index_, '?')) return true;
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    auto previous = tokens_[index_ - 1].type;
    return !(previous == TokenType::name || previous == TokenType::regexp ||
             previous == TokenType::close || previous == TokenType::asterisk);
  }

  bool has(Part part) const { return parts_[static_cast<std::size_t>(part)].has_value(); }
  void set(Part part, std::string value) {
    parts_[static_cast<std::size_t>(part)] = std::move(value);
  }

  std::string component_string() const {
    auto start = safe_token(component_start_).index;
    return std::string{input_.substr(start, tokens_[index_].index - start)};
  }

  // increment_ is zeroed so that run's advance does not move past the restored position; the next
  // pass rescans from the component's first token.
  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }

  void rewind_to(State state) {
    rewind();
    state_ = state;
  }

  void change_state(State next, std::size_t skip);
  Result<void> step();

  std::string_view input_;
  std::vector<Token> tokens_;
  const SpecialSchemeTest& special_;
  PatternParts parts_;
  State state_ = State::init;
  std::size_t index_ = 0, component_start_ = 0, increment_ = 1;
  int group_depth_ = 0, bracket_depth_ = 0;
  bool protocol_is_special_ = false;
};

void ConstructorStringParser::change_state(State next, std::size_t skip) {
  auto in = [](State s, std::initializer_list<State> set) {
    for (State x : set) {
      if (x == s) return true;
    }
    return false;
  };
  if (auto part = part_of(state_)) set(*part, component_string());
  if (state_ != State::init && next != State::done) {
    using enum State;
    if (in(state_, {protocol, authority, username, password}) &&
        in(next, {port, pathname, search, hash}) && !has(Part::hostname)) {
      set(Part::hostname, "");
    }
    if (in(state_, {protocol, authority, username, password, hostname, port}) &&
        in(next, {search, hash}) && !has(Part::pathname)) {
      set(Part::pathname, protocol_is_special_ ? "/" : "");
    }
    if (in(state_, {protocol, authority, username, password, hostname, port, pathname}) &&
        next == hash && !has(Part::search)) {
      set(Part::search, "");
    }
  }
  state_ = next;
  // skip steps over the separator tokens: 1 for ':', '@', '?' and '#', 3 for "://", and 0 for '/'
  // because the pathname keeps its leading slash.
  index_ += skip;
  component_start_ = index_;
  increment_ = 0;
}

Result<void> ConstructorStringParser::step() {
  switch (state_) {
    case State::init:
      // A plain ':' before the end means the input has a protocol, so the parser rewinds to the
      // first token and rescans it as the protocol.
      if (is_plain_char(index_, ':')) rewind_to(State::protocol);
      break;
    case State::protocol:
      if (is_plain_char(index_, ':')) {
        // The scheme test sees the protocol pattern text, and its error ends the parse. A special
        // scheme goes to authority even without "//", so "https:host" reads "host" as authority.
        auto special = special_(component_string());
        if (!special) return std::unexpected(special.error());
        protocol_is_special_ = *special;
        State next = State::pathname;
        std::size_t skip = 1;
        if (is_plain_char(index_ + 1, '/') && is_plain_char(index_ + 2, '/')) {
          next = State::authority;
          skip = 3;
        } else if (protocol_is_special_) {
          next = State::authority;
        }
        change_state(next, skip);
      }
      break;
    case State::authority:
      // Authority only looks ahead. An '@' means user info comes first, while '/', a search '?' or
      // '#' means there is none; either way the scan restarts at the authority's start.
      if (is_plain_char(index_, '@')) {
        rewind_to(State::username);
      } else if (is_plain_char(index_, '/') || is_search_prefix() || is_plain_char(index_, '#')) {
        rewind_to(State::hostname);
      }
      break;
    case State::username:
      if (is_plain_char(index_, ':')) {
        change_state(State::password, 1);
      } else if (is_plain_char(index_, '@')) {
        change_state(State::hostname, 1);
      }
      break;
    case State::password:
      if (is_plain_char(index_, '@')) change_state(State::hostname, 1);
      break;
    case State::hostname:
      // bracket_depth_ keeps each ':' inside "[::1]:8080" from ending the hostname; only the ':'
      // after ']' starts the port.
      if (is_plain_char(index_, '[')) {
        ++bracket_depth_;
      } else if (is_plain_char(index_, ']')) {
        --bracket_depth_;
      } else if (is_plain_char(index_, ':') && bracket_depth_ == 0) {
        change_state(State::port, 1);
      } else if (is_plain_char(index_, '/')) {
        change_state(State::pathname, 0);
      } else if (is_search_prefix()) {
        change_state(State::search, 1);
      } else if (is_plain_char(index_, '#')) {
        change_state(State::hash, 1);
      }
      break;
    case State::port:
      if (is_plain_char(index_, '/')) {
        change_state(State::pathname, 0);
      } else if (is_search_prefix()) {
        change_state(State::search, 1);
      } else if (is_plain_char(index_, '#')) {
        change_state(State::hash, 1);
      }
      break;
    case State::pathname:
      if (is_search_prefix()) {
        change_state(State::search, 1);
      } else if (is_plain_char(index_, '#')) {
        change_state(State::hash, 1);
      }
      break;
    case State::search:
      if (is_plain_char(index_, '#')) change_state(State::hash, 1);
      break;
    case State::hash:
    case State::done:
      break;
  }
  return {};
}

Result<PatternParts> ConstructorStringParser::run() {
  while (index_ < tokens_.size()) {
    increment_ = 1;
    // If the end is reached with no ':' seen, there is no protocol. The whole input is then
    // rescanned as a pathname, search or hash, chosen by its first token ("/a?b" gives pathname
    // "/a" and search "b"). An unfinished authority is rescanned as a hostname.
    if (tokens_[index_].type == TokenType::end) {
      if (state_ == State::init) {
        rewind();
        if (is_plain_char(index_, '#')) {
          change_state(State::hash, 1);
        } else if (is_search_prefix()) {
          change_state(State::search, 1);
        } else {
          change_state(State::pathname, 0);
        }
        index_ += increment_;
        continue;
      }
      if (state_ == State::authority) {
        rewind_to(State::hostname);
        index_ += increment_;
        continue;
      }
      change_state(State::done, 0);
      break;
    }
    // Tokens inside "{...}" are skipped without calling step, so separators there never split
    // components. Nesting is counted, and the closing brace goes on to step, which ignores it.
    if (tokens_[index_].type == TokenType::open) {
      ++group_depth_;
      index_ += increment_;
      continue;
    }
    if (group_depth_ > 0) {
      if (tokens_[index_].type == TokenType::close) {
        --group_depth_;
      } else {
        index_ += increment_;
        continue;
      }
    }
    if (auto r = step(); !r) return std::unexpected(r.error());
    index_ += increment_;
  }
  // A hostname without a port gets an empty port. Components never reached stay nullopt.
  if (has(Part::hostname) && !has(Part::port)) set(Part::port, "");
  return parts_;
}

}  // namespace

Result<PatternParts> parse_constructor_string(std::string_view input,
                                              const SpecialSchemeTest& matches_special_scheme) {
  return ConstructorStringParser{input, matches_special_scheme}.run();
}

}  // namespace quillmar::base::url_pattern_detail
