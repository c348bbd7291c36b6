#include "plugins/fs/path_resolution.h"

#include <cctype>

#include "base/percent_decode.h"
#include "base/utf8.h"
#include "platform/file_system.h"
#include "platform/path_text.h"

namespace quillmar::plugins::fs {

namespace stdfs = std::filesystem;
using platform::path_from_utf8;
using platform::utf8_from_path;

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// "\\?\" only asks Windows to take the rest as written: "\\?\C:\a" is "C:\a" and
// "\\?\UNC\server\share" is "\\server\share". Any other such path (a volume, a device) keeps
// the prefix, and so names no folder of the scope.
std::string without_verbatim_prefix(std::string text) {
  constexpr std::string_view prefix = "\\\\?\\";
  if (!text.starts_with(prefix)) return text;
  std::string_view rest = std::string_view(text).substr(prefix.size());
  bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
               rest[1] == ':' && rest[2] == '\\';
  if (drive) return std::string(rest);
  if (rest.starts_with("UNC\\")) return "\\\\" + std::string(rest.substr(4));
  return text;
}

// The length of a network root "\\server\share" at the start of `text`; 0 for any other start.
std::size_t network_root_length(std::string_view text) {
  if (text.size() < 3 || !is_separator(text[0]) || !is_separator(text[1]) ||
      is_separator(text[2])) {
    return 0;
  }
  auto server_end = text.find_first_of("\\/", 2);
  if (server_end == std::string_view::npos) return text.size();
  auto share_end = text.find_first_of("\\/", server_end + 1);
  return share_end == std::string_view::npos ? text.size() : share_end;
}

// "\\server\share" is a root of its own, which ".." does not climb out of. The library's paths
// have no such root here, and would join it to the working folder's drive.
stdfs::path normal_network_path(std::string_view text, std::size_t root) {
  std::string root_text(text.substr(0, root));
  for (char& c : root_text) {
    if (c == '/') c = '\\';
  }
  std::string below =
      utf8_from_path(path_from_utf8("/" + std::string(text.substr(root))).lexically_normal());
  while (!below.empty() && is_separator(below.back())) below.pop_back();
  return path_from_utf8(root_text + below);
}

}  // namespace

stdfs::path lexically_absolute(const stdfs::path& path, const stdfs::path& base) {
  stdfs::path written = path;
  // Where "\" separates, Windows has roots of its own.
  const bool windows_roots = platform::native_path_rules().backslash_separates;
  if (windows_roots) {
    std::string text = without_verbatim_prefix(utf8_from_path(path));
    if (std::size_t root = network_root_length(text)) return normal_network_path(text, root);
    written = path_from_utf8(text);
  }
  stdfs::path absolute =
      written.is_absolute() ? written : (base.empty() ? stdfs::current_path() : base) / written;
  if (windows_roots) {
    // A base folder on a network share.
    std::string text = utf8_from_path(absolute);
    if (std::size_t root = network_root_length(text)) return normal_network_path(text, root);
  }
  stdfs::path normal = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/"; the trailing empty name would hide the real last name.
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

bool is_root(const stdfs::path& path) {
  if (!path.has_relative_path()) return true;
  if (!platform::native_path_rules().backslash_separates) return false;
  std::string text = utf8_from_path(path);
  return network_root_length(text) == text.size();
}

Result<std::string> percent_decode(std::string_view text) {
  auto decoded = base::percent_decode_strict(text);
  if (!decoded) {
    return fail(ErrorKind::args, "invalid percent-encoding in path: " + std::string(text));
  }
  return std::move(*decoded);
}

Result<stdfs::path> path_from_page_text(std::string_view text) {
  if (text.empty()) return fail(ErrorKind::args, "path is empty");
  if (text.find('\0') != std::string_view::npos) {
    return fail(ErrorKind::args, "path contains a NUL character");
  }
  if (!text.starts_with("file:")) return path_from_utf8(text);
  std::string_view rest = text.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
      return fail(ErrorKind::args,
                  "file URL with a host is not a local path: " + std::string(text));
    }
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto decoded = percent_decode(rest);
  if (!decoded) return std::unexpected(decoded.error());
  if (decoded->find('\0') != std::string::npos) {
    return fail(ErrorKind::args, "path contains a NUL character");
  }
  if (!base::is_valid_utf8(*decoded)) {
    return fail(ErrorKind::args, "path is not UTF-8 text: " + std::string(text));
  }
  if (!decoded->starts_with('/')) {
    return fail(ErrorKind::args, "file URL without an absolute path: " + std::string(text));
  }
  // "file:///C:/a" names "C:/a" where paths begin with a drive; elsewhere "/C:" is a folder.
  auto drive_path = path_from_utf8(std::string_view(*decoded).substr(1));
  if (drive_path.has_root_name() && drive_path.has_root_directory()) return drive_path;
  return path_from_utf8(*decoded);
}

}  // namespace quillmar::plugins::fs
