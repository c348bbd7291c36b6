/*
 * Appends path segments to a URL being built, the way the URL parser writes them. "." and ".."
 * segments, including their %2e spellings, are resolved against what out already holds after
 * path_start. A file path never pops a lone leading drive letter.
 */
#include "base/url_path.h"

#include "base/percent_encoding.h"

namespace quillmar::base::url_detail {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 0x20) : a[i];
    if (c != lower[i]) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) {
  return s == "." || equals_ignoring_case(s, "%2e");
}

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

bool is_separator(char c, const PathRules& rules) {
  return c == '/' || (rules.special && c == '\\');
}

// Drops the last "/segment" of the path. For file paths, a path that is only "/C:" is kept, so
// ".." cannot remove the drive.
void shorten_path(std::string& out, std::size_t path_start, const PathRules& rules) {
  if (out.size() == path_start) return;
  auto last_slash = out.rfind('/');
  if (rules.file && last_slash == path_start) {
    auto only = std::string_view{out}.substr(path_start + 1);
    if (only.size() == 2 && is_alpha(only[0]) && only[1] == ':') return;
  }
  out.resize(last_slash);
}

}  // namespace

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

std::size_t append_path(std::string& out, std::size_t path_start, std::string_view input,
                        PathRules rules) {
  std::size_t pos = 0;
  while (true) {
    std::size_t end = pos;
    while (end < input.size() && !is_separator(input[end], rules) &&
           !(rules.stop_at_query && (input[end] == '?' || input[end] == '#'))) {
      ++end;
    }
    auto segment = input.substr(pos, end - pos);
    const bool at_separator = end < input.size() && is_separator(input[end], rules);
    // For "a/b/../c" the path grows "/a", "/a/b", back to "/a", then "/a/c". A final ".." or "."
    // still leaves a trailing slash, so "a/.." yields "/".
    if (is_double_dot(segment)) {
      shorten_path(out, path_start, rules);
      if (!at_separator) out += '/';
    } else if (is_single_dot(segment)) {
      if (!at_separator) out += '/';
    } else if (rules.file && out.size() == path_start && is_windows_drive_letter(segment)) {
      out += '/';
      out += segment[0];
      out += ':';
    } else {
      out += '/';
      append_percent_encoded(out, segment, EncodeSet::path);
    }
    if (!at_separator) return end;
    pos = end + 1;
  }
}

}  // namespace quillmar::base::url_detail
