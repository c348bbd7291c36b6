#include "plugins/fs/path_resolution.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <system_error>

#include "base/percent_decode.h"
#include "base/utf8.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr int kMaxLinks = 40;

void push_front_components(std::deque<std::string>& queue, const stdfs::path& path) {
  std::deque<std::string> parts;
  for (const auto& part : path.relative_path()) {
    if (!part.empty()) parts.push_back(part.string());
  }
  queue.insert(queue.begin(), parts.begin(), parts.end());
}

}  // namespace

stdfs::path lexically_absolute(const stdfs::path& path) {
  stdfs::path absolute = path.is_absolute() ? path : stdfs::current_path() / path;
  stdfs::path normal = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/"; the trailing empty name would hide the real last name.
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

Result<stdfs::path> real_path(const stdfs::path& absolute, FinalLink final_link) {
  std::deque<std::string> queue;
  push_front_components(queue, absolute);
  stdfs::path resolved = "/";
  int links = 0;
  bool missing = false;
  while (!queue.empty()) {
    std::string name = std::move(queue.front());
    queue.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    stdfs::path candidate = resolved / name;
    if (missing || (queue.empty() && final_link == FinalLink::keep)) {
      resolved = candidate;
      continue;
    }
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      // Nothing below a missing name can be a link, so the rest stands as written.
      missing = true;
      resolved = candidate;
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      resolved = candidate;
      continue;
    }
    if (++links > kMaxLinks) {
      return fail("Io", "too many levels of symbolic links in path: " + absolute.string());
    }
    std::error_code error;
    stdfs::path target = stdfs::read_symlink(candidate, error);
    if (error) {
      return fail("Io", "failed to read symbolic link at path: " + candidate.string() +
                            " with error: " + error.message());
    }
    if (target.is_absolute()) resolved = "/";
    push_front_components(queue, target);
  }
  return resolved;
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
  if (!text.starts_with("file:")) return stdfs::path(std::string(text));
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
  return stdfs::path(*decoded);
}

}  // namespace quillmar::plugins::fs
