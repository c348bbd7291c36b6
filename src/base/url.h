#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::base {

// A URL parsed by the WHATWG URL Standard. The special schemes (http, https, ws, wss, ftp, file)
// are parsed fully; other schemes keep an opaque path. Hosts are lowered and IPv4/IPv6 forms
// canonicalised; a default port is dropped, as the standard does.
class Url {
 public:
  // Parses an absolute URL (there is no base URL to resolve against).
  static Result<Url> parse(std::string_view input);

  const std::string& href() const { return href_; }
  std::string_view scheme() const;  // "https", without ':'
  std::string_view username() const;
  std::string_view password() const;
  std::string_view host() const;                               // serialized host, "" when none
  std::optional<std::uint16_t> port() const { return port_; }  // absent when default or none
  std::string_view port_text() const;  // the port in decimal, "" when absent
  std::string_view pathname() const;
  std::string_view query() const;              // without '?', "" when absent
  std::string_view fragment() const;           // without '#', "" when absent
  bool has_host() const { return has_host_; }  // false for "mailto:x"; true (empty) for "file:///x"
  bool has_opaque_path() const { return opaque_path_; }
  bool has_query() const { return query_start_ != std::string::npos; }
  bool has_fragment() const { return fragment_start_ != std::string::npos; }
  bool is_special() const;
  std::string origin() const;  // "https://host[:port]", or "null" for opaque origins

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  std::string href_;
  std::size_t scheme_end_ = 0;  // index of ':'
  std::size_t username_start_ = 0, username_end_ = 0;
  std::size_t password_start_ = 0, password_end_ = 0;
  std::size_t host_start_ = 0, host_end_ = 0;
  std::optional<std::uint16_t> port_;
  std::size_t path_start_ = 0;
  std::size_t query_start_ = std::string::npos;     // index after '?'
  std::size_t fragment_start_ = std::string::npos;  // index after '#'
  bool has_host_ = false;
  bool opaque_path_ = false;

  friend class UrlParser;
};

// The default port of a special scheme, or nothing (file and non-special schemes).
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace quillmar::base
