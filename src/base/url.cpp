/*
 * Parses an absolute URL into one normalized href string plus offsets that mark each component
 * inside it. UrlParser::run trims and cleans the input, reads the scheme, then takes one of five
 * branches: file, special scheme, "//" authority, "/" path or opaque path. Each branch appends its
 * part to url_.href_ and records where that part starts and ends. The query and fragment come
 * last. Url's accessors only slice href_ by those offsets, so each offset must be recorded while
 * the text it marks is appended.
 */
#include "base/url.h"

#include "base/percent_encoding.h"
#include "base/url_host.h"
#include "base/url_path.h"

namespace quillmar::base {

using url_detail::EncodeSet;

class UrlParser {
 public:
  explicit UrlParser(std::string_view input) : input_(input) {}

  Result<Url> run();

 private:
  Result<void> parse_scheme();
  Result<void> parse_authority(std::string_view rest, std::size_t& consumed);
  void parse_credentials(std::string_view userinfo);
  Result<void> parse_host_and_port(std::string_view host_and_port);
  Result<void> parse_file(std::string_view rest, std::size_t& consumed);
  std::size_t parse_path_start(std::string_view rest);
  std::size_t parse_path(std::string_view rest);
  std::size_t parse_opaque_path(std::string_view rest);
  void parse_query_and_fragment(std::string_view rest);
  void mark_empty_authority();

  bool is_end_of_authority(char c) const {
    return c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
  }

  std::string_view input_;
  // Holds the input with tabs and newlines removed, made only when one occurs. input_ then views
  // this copy, which lives as long as the parser.
  std::string cleaned_;
  std::size_t pos_ = 0;
  Url url_;
  bool special_ = false;
  bool file_ = false;
};

namespace {

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_slash(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

Result<Url> Url::parse(std::string_view input) {
  return UrlParser{input}.run();
}

Result<Url> UrlParser::run() {
  while (!input_.empty() && is_c0_control_or_space(input_.front())) input_.remove_prefix(1);
  while (!input_.empty() && is_c0_control_or_space(input_.back())) input_.remove_suffix(1);
  // Tabs and newlines are dropped anywhere in the input, not only at the ends, which the two loops
  // above have already trimmed.
  bool has_tab_or_newline = false;
  for (char c : input_) has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
  if (has_tab_or_newline) {
    for (char c : input_) {
      if (!is_tab_or_newline(c)) cleaned_ += c;
    }
    input_ = cleaned_;
  }
  url_.href_.reserve(input_.size() + 8);

  if (auto scheme = parse_scheme(); !scheme) return std::unexpected(scheme.error());
  std::string_view rest = input_.substr(pos_);
  std::size_t consumed = 0;
  if (file_) {
    if (auto file = parse_file(rest, consumed); !file) return std::unexpected(file.error());
  } else if (special_) {
    // Special schemes accept any number of slashes of either kind before the authority, including
    // none, so "http:\\h" and "http:h" both reach the host "h".
    std::size_t slashes = 0;
    while (slashes < rest.size() && is_slash(rest[slashes])) ++slashes;
    if (auto authority = parse_authority(rest.substr(slashes), consumed); !authority) {
      return std::unexpected(authority.error());
    }
    // parse_authority sets consumed relative to the text after the slashes, so the slash count can
    // only be added once it has returned.
    consumed += slashes;
    consumed += parse_path_start(rest.substr(consumed));
  } else if (rest.starts_with("//")) {
    if (auto authority = parse_authority(rest.substr(2), consumed); !authority) {
      return std::unexpected(authority.error());
    }
    consumed += 2;
    consumed += parse_path_start(rest.substr(consumed));
  } else if (rest.starts_with("/")) {
    // Without "//", a non-special URL has no authority: every component range is set empty, and
    // has_host_ is not set on this branch.
    mark_empty_authority();
    url_.path_start_ = url_.href_.size();
    consumed = 1 + parse_path(rest.substr(1));
  } else {
    mark_empty_authority();
    consumed = parse_opaque_path(rest);
  }
  parse_query_and_fragment(rest.substr(consumed));
  return std::move(url_);
}

Result<void> UrlParser::parse_scheme() {
  // Fails when there is no scheme. The first character must be a letter, and a ":" must end the
  // run of scheme characters, so "/a", "a/b:" and "1a:b" all fail.
  if (input_.empty() || !is_alpha(input_.front())) {
    return fail(ErrorKind::url, "relative URL without a base");
  }
  std::size_t end = 1;
  while (end < input_.size() && (is_alpha(input_[end]) || is_digit(input_[end]) ||
                                 input_[end] == '+' || input_[end] == '-' || input_[end] == '.')) {
    ++end;
  }
  if (end == input_.size() || input_[end] != ':') {
    return fail(ErrorKind::url, "relative URL without a base");
  }
  for (std::size_t i = 0; i < end; ++i) {
    char c = input_[i];
    // The scheme is lower-cased as it is copied, and special_ and file_ are read from that copy,
    // so "HTTP:" counts as special.
    url_.href_ += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
  }
  url_.scheme_end_ = end;
  url_.href_ += ':';
  pos_ = end + 1;
  auto scheme = std::string_view{url_.href_}.substr(0, end);
  special_ = is_special_scheme(scheme);
  file_ = scheme == "file";
  return {};
}

void UrlParser::mark_empty_authority() {
  // Points every credential and host range at the current end of href_, so those accessors return
  // empty until a later step sets real ranges.
  auto at = url_.href_.size();
  url_.username_start_ = url_.username_end_ = at;
  url_.password_start_ = url_.password_end_ = at;
  url_.host_start_ = url_.host_end_ = at;
}

Result<void> UrlParser::parse_authority(std::string_view rest, std::size_t& consumed) {
  url_.href_ += "//";
  mark_empty_authority();
  url_.has_host_ = true;
  std::size_t end = 0;
  while (end < rest.size() && !is_end_of_authority(rest[end])) ++end;
  auto authority = rest.substr(0, end);
  consumed = end;
  // The last "@" ends the credentials, so in "a@b@h" the userinfo is "a@b", and its "@" is escaped
  // by the userinfo set.
  auto at = authority.rfind('@');
  if (at == std::string_view::npos) return parse_host_and_port(authority);
  parse_credentials(authority.substr(0, at));
  auto host_and_port = authority.substr(at + 1);
  if (host_and_port.empty()) return fail(ErrorKind::url, "empty host");
  return parse_host_and_port(host_and_port);
}

void UrlParser::parse_credentials(std::string_view userinfo) {
  // The first ":" splits the username from the password. An empty password writes no ":", and "@"
  // is written only when something was written before it, so "u:@h" becomes "u@h" and "@h" becomes
  // just "h".
  auto colon = userinfo.find(':');
  auto username = userinfo.substr(0, colon);
  auto password = colon == std::string_view::npos ? std::string_view{} : userinfo.substr(colon + 1);
  auto& href = url_.href_;
  url_.username_start_ = href.size();
  url_detail::append_percent_encoded(href, username, EncodeSet::userinfo);
  url_.username_end_ = href.size();
  if (!password.empty()) {
    href += ':';
    url_.password_start_ = href.size();
    url_detail::append_percent_encoded(href, password, EncodeSet::userinfo);
  } else {
    url_.password_start_ = href.size();
  }
  url_.password_end_ = href.size();
  if (url_.password_end_ != url_.username_start_) href += '@';
  url_.host_start_ = url_.host_end_ = href.size();
}

Result<void> UrlParser::parse_host_and_port(std::string_view host_and_port) {
  std::size_t colon = std::string_view::npos;
  bool inside_brackets = false;
  // Only a ":" outside brackets starts the port, so colons inside a bracketed host stay part of
  // the host.
  for (std::size_t i = 0; i < host_and_port.size(); ++i) {
    char c = host_and_port[i];
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    if (c == ':' && !inside_brackets) {
      colon = i;
      break;
    }
  }
  auto host_text = host_and_port.substr(0, colon);
  if (host_text.empty() && (special_ || colon != std::string_view::npos)) {
    return fail(ErrorKind::url, "empty host");
  }
  url_.host_start_ = url_.href_.size();
  if (!host_text.empty()) {
    auto host = url_detail::parse_host(host_text, special_);
    if (!host) return std::unexpected(host.error());
    url_.href_ += *host;
  }
  url_.host_end_ = url_.href_.size();
  if (colon == std::string_view::npos) return {};

  auto port_text = host_and_port.substr(colon + 1);
  // A bare ":" with no digits after it leaves the URL without a port.
  if (port_text.empty()) return {};
  std::uint32_t port = 0;
  // The range check runs after each digit, so a long digit string fails before the 32-bit value
  // can wrap.
  for (char c : port_text) {
    if (!is_digit(c)) return fail(ErrorKind::url, "invalid port number");
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    if (port > 65535) return fail(ErrorKind::url, "invalid port number");
  }
  if (default_port(url_.scheme()) == port) return {};
  url_.port_ = static_cast<std::uint16_t>(port);
  url_.href_ += ':';
  url_.href_ += std::to_string(port);
  return {};
}

Result<void> UrlParser::parse_file(std::string_view rest, std::size_t& consumed) {
  url_.href_ += "//";
  mark_empty_authority();
  url_.has_host_ = true;
  // A file URL always has a host, possibly empty. With fewer than two leading slashes, the whole
  // rest is path, as in "file:a" or "file:/a".
  if (rest.empty() || !is_slash(rest[0])) {
    url_.path_start_ = url_.href_.size();
    consumed = parse_path(rest);
    return {};
  }
  if (rest.size() < 2 || !is_slash(rest[1])) {
    url_.path_start_ = url_.href_.size();
    consumed = 1 + parse_path(rest.substr(1));
    return {};
  }
  auto after = rest.substr(2);
  std::size_t end = 0;
  while (end < after.size() && !is_end_of_authority(after[end])) ++end;
  auto host_text = after.substr(0, end);
  // A drive letter in the place of a host is read as the start of the path instead.
  if (url_detail::is_windows_drive_letter(host_text)) {
    url_.path_start_ = url_.href_.size();
    consumed = 2 + parse_path(after);
    return {};
  }
  if (!host_text.empty()) {
    auto host = url_detail::parse_host(host_text, true);
    if (!host) return std::unexpected(host.error());
    // A host that parses to "localhost" is left out, so the host stays empty.
    if (*host != "localhost") url_.href_ += *host;
    url_.host_end_ = url_.href_.size();
  }
  consumed = 2 + end;
  consumed += parse_path_start(after.substr(end));
  return {};
}

// Starts the path that follows an authority. Special schemes drop one leading slash of either
// kind. Non-special schemes skip the "/" that ended the authority, and get an empty path when "?",
// "#" or nothing follows.
std::size_t UrlParser::parse_path_start(std::string_view rest) {
  url_.path_start_ = url_.href_.size();
  if (special_) {
    std::size_t skip = !rest.empty() && is_slash(rest[0]) ? 1 : 0;
    return skip + parse_path(rest.substr(skip));
  }
  if (rest.empty() || rest[0] == '?' || rest[0] == '#') return 0;
  return 1 + parse_path(rest.substr(1));
}

std::size_t UrlParser::parse_path(std::string_view rest) {
  url_detail::PathRules rules{.special = special_, .file = file_, .stop_at_query = true};
  auto consumed = url_detail::append_path(url_.href_, url_.path_start_, rest, rules);
  // A host-less path that begins with an empty segment would read back as an authority.
  if (!url_.has_host_ && url_.href_.compare(url_.path_start_, 2, "//") == 0) {
    // For example, a path written as "//p" under scheme "sc" gives "sc:/.//p", and path_start_
    // moves past the inserted bytes, so pathname() still returns "//p".
    url_.href_.insert(url_.path_start_, "/.");
    url_.path_start_ += 2;
  }
  return consumed;
}

std::size_t UrlParser::parse_opaque_path(std::string_view rest) {
  url_.opaque_path_ = true;
  url_.path_start_ = url_.href_.size();
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != '?' && rest[end] != '#') ++end;
  for (std::size_t i = 0; i < end; ++i) {
    // Each byte is encoded on its own. A space is escaped only when it is the last byte before a
    // "?" or "#", because run has already trimmed spaces at the very end: "sc:a b ?q" keeps "a b"
    // and writes "%20" for the last space.
    if (rest[i] == ' ' && i + 1 == end && end < rest.size()) {
      url_.href_ += "%20";
    } else {
      url_detail::append_percent_encoded(url_.href_, rest.substr(i, 1), EncodeSet::c0_control);
    }
  }
  return end;
}

void UrlParser::parse_query_and_fragment(std::string_view rest) {
  auto& href = url_.href_;
  if (!rest.empty() && rest[0] == '?') {
    auto hash = rest.find('#');
    // The "?" and query_start_ are recorded even when the query is empty.
    href += '?';
    url_.query_start_ = href.size();
    // The query runs up to the first "#". That "#"'s offset in rest is one more than the query's
    // length, because the leading "?" is skipped. Special schemes also escape "'".
    url_detail::append_percent_encoded(
        href, rest.substr(1, hash == std::string_view::npos ? hash : hash - 1),
        special_ ? EncodeSet::special_query : EncodeSet::query);
    rest = hash == std::string_view::npos ? std::string_view{} : rest.substr(hash);
  }
  if (!rest.empty() && rest[0] == '#') {
    href += '#';
    url_.fragment_start_ = href.size();
    // Everything after the first "#" is fragment, and the fragment set leaves any further "#" as
    // it is.
    url_detail::append_percent_encoded(href, rest.substr(1), EncodeSet::fragment);
  }
}

std::string_view Url::scheme() const {
  return std::string_view{href_}.substr(0, scheme_end_);
}

std::string_view Url::username() const {
  return std::string_view{href_}.substr(username_start_, username_end_ - username_start_);
}

std::string_view Url::password() const {
  return std::string_view{href_}.substr(password_start_, password_end_ - password_start_);
}

std::string_view Url::host() const {
  return std::string_view{href_}.substr(host_start_, host_end_ - host_start_);
}

std::string_view Url::port_text() const {
  if (!port_) return {};
  // The port text lies between the ":" after the host and the start of the path. It relies on
  // parse_host_and_port and parse_path_start writing them in that order.
  return std::string_view{href_}.substr(host_end_ + 1, path_start_ - host_end_ - 1);
}

std::string_view Url::pathname() const {
  std::size_t end = href_.size();
  // The query and fragment offsets point just past their "?" and "#", so the path ends one byte
  // before them. npos marks an absent part.
  if (query_start_ != std::string::npos) {
    end = query_start_ - 1;
  } else if (fragment_start_ != std::string::npos) {
    end = fragment_start_ - 1;
  }
  return std::string_view{href_}.substr(path_start_, end - path_start_);
}

std::string_view Url::query() const {
  if (query_start_ == std::string::npos) return {};
  std::size_t end = fragment_start_ == std::string::npos ? href_.size() : fragment_start_ - 1;
  return std::string_view{href_}.substr(query_start_, end - query_start_);
}

std::string_view Url::fragment() const {
  if (fragment_start_ == std::string::npos) return {};
  return std::string_view{href_}.substr(fragment_start_);
}

bool Url::is_special() const {
  return is_special_scheme(scheme());
}

std::string Url::origin() const {
  auto s = scheme();
  if (!default_port(s)) return "null";
  std::string out{s};
  out += "://";
  out += host();
  if (port_) {
    out += ':';
    out += port_text();
  }
  return out;
}

}  // namespace quillmar::base
