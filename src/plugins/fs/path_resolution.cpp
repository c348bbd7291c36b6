#include "plugins/fs/path_resolution.h"

#include "base/percent_decode.h"
#include "base/utf8.h"
#include "platform/path_text.h"

namespace quillmar::plugins::fs {

namespace stdfs = std::filesystem;

stdfs::path lexically_absolute(const stdfs::path& path) {
  stdfs::path absolute = path.is_absolute() ? path : stdfs::current_path() / path;
  stdfs::path normal = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/"; the trailing empty name would hide the real last name.
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

Result<std::string> percent_decode(std::string_view text) {
  auto decoded = base::percent_decode_strict(text);
  if (!decoded) return fail("Args", "invalid percent-encoding in path: " + std::string(text));
  return std::move(*decoded);
}

Result<stdfs::path> path_from_page_text(std::string_view text) {
  if (text.empty()) return fail("Args", "path is empty");
  if (text.find('\0') != std::string_view::npos) {
    return fail("Args", "path contains a NUL character");
  }
  if (!text.starts_with("file:")) return platform::path_from_utf8(text);
  std::string_view rest = text.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
      return fail("Args", "file URL with a host is not a local path: " + std::string(text));
    }
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto decoded = percent_decode(rest);
  if (!decoded) return std::unexpected(decoded.error());
  if (decoded->find('\0') != std::string::npos) {
    return fail("Args", "path contains a NUL character");
  }
  if (!base::is_valid_utf8(*decoded))
    return fail("Args", "path is not UTF-8 text: " + std::string(text));
  if (!decoded->starts_with('/')) {
    return fail("Args", "file URL without an absolute path: " + std::string(text));
  }
  // "file:///C:/a" names "C:/a" where paths begin with a drive; elsewhere "/C:" is a folder.
  auto drive_path = platform::path_from_utf8(std::string_view(*decoded).substr(1));
  if (drive_path.has_root_name() && drive_path.has_root_directory()) return drive_path;
  return platform::path_from_utf8(*decoded);
}

}  // namespace quillmar::plugins::fs
