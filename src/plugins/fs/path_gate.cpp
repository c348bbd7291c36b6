/*
 * Implements the gate that admits page paths and the targets it hands out. admit makes page text
 * absolute, and admit_absolute checks it as written against the scope. locate then opens the
 * parent folder, checks the folder's real path joined with the last name, and follows a final link
 * by rewriting the path and repeating. The compiled scope and the dropped patterns are state
 * shared under mutex_, and the scope is compiled on first check and cached only on success. Each
 * PathTarget operation acts through its held folder, or fails with that folder's open error.
 */
#include "plugins/fs/path_gate.h"

#include <system_error>
#include <utility>

#include "platform/path_text.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::path_from_utf8;
using platform::utf8_from_path;

// Bound on passes in locate: each followed link or re-resolved "."/".." ending counts one, so a
// link loop ends after 41 passes.
constexpr int kMaxLinks = 40;

Error forbidden(std::string_view shown) {
  return Error(ErrorKind::forbidden, "forbidden path: " + std::string(shown));
}

// Carries the unopened folder's error into the result type of the calling operation; callers test
// folder_ first, so error() is only read on a failed result.
template <class T>
platform::FileResult<T> missing_folder(const platform::FileResult<platform::Directory>& folder) {
  return std::unexpected(folder.error());
}

}  // namespace

platform::FileResult<platform::File> PathTarget::open_file(const platform::OpenMode& mode) const {
  if (!folder_) return missing_folder<platform::File>(folder_);
  return folder_->open_file(name_, mode, name_check_);
}

platform::FileResult<platform::Directory> PathTarget::open_directory() const {
  if (!folder_) return missing_folder<platform::Directory>(folder_);
  return folder_->open_directory(name_, name_check_);
}

platform::FileResult<platform::FileStatus> PathTarget::status() const {
  if (!folder_) return missing_folder<platform::FileStatus>(folder_);
  return folder_->status_of(name_, name_check_);
}

platform::FileResult<void> PathTarget::make_directory(std::uint32_t permissions) const {
  if (!folder_) return missing_folder<void>(folder_);
  return folder_->make_directory(name_, permissions);
}

platform::FileResult<void> PathTarget::remove_file() const {
  if (!folder_) return missing_folder<void>(folder_);
  return folder_->remove_file(name_, name_check_);
}

platform::FileResult<void> PathTarget::remove_directory() const {
  if (!folder_) return missing_folder<void>(folder_);
  return folder_->remove_directory(name_, name_check_);
}

PathGate::PathGate(PatternOptions options, platform::KnownFolders folders, ScopeSource source)
    : options_(options), folders_(std::move(folders)), source_(std::move(source)) {}

Result<std::shared_ptr<const FsScope>> PathGate::scope() {
  std::lock_guard lock(mutex_);
  // A successful compile is kept for the gate's life. After a failure compiled_ stays empty, so
  // the next call asks source_ again; with no source an empty entry list is compiled.
  if (compiled_) return compiled_;
  auto compiled = FsScope::compile(source_ ? source_() : ScopeEntries{}, folders_, options_);
  if (!compiled) return std::unexpected(compiled.error());
  compiled_ = std::make_shared<const FsScope>(std::move(*compiled));
  return compiled_;
}

// Reads dropped_ under mutex_, the lock that allow_dropped appends under.
bool PathGate::dropped_admits(std::string_view path) const {
  std::lock_guard lock(mutex_);
  for (const auto& pattern : dropped_) {
    if (pattern.matches(path)) return true;
  }
  return false;
}

Result<void> PathGate::check(std::string_view path, std::string_view shown) {
  auto compiled = scope();
  if (!compiled) return std::unexpected(compiled.error());
  // Denial wins: a path the scope denies is refused even if a dropped pattern would admit it.
  if ((*compiled)->is_denied(path)) return std::unexpected(forbidden(shown));
  if ((*compiled)->is_admitted(path) || dropped_admits(path)) return {};
  return std::unexpected(forbidden(shown));
}

platform::NameCheck PathGate::name_check(const stdfs::path& real_folder, const std::string& shown) {
  // The closure holds this, so the gate must outlive every target that carries it. It rebuilds the
  // entry's full path from its own name and turns a scope refusal into FileErrorCode::refused with
  // the gate's message.
  return [this, real_folder, shown](std::string_view own_name) -> platform::FileResult<void> {
    auto checked = check(utf8_from_path(real_folder / path_from_utf8(own_name)), shown);
    if (!checked) {
      return std::unexpected(
          platform::FileError{platform::FileErrorCode::refused, checked.error().message()});
    }
    return {};
  };
}

// A missing folder holds nothing to protect, but where it would be still decides: a name below a
// link that leads outside is refused, not reported missing.
Result<void> PathGate::check_missing(const stdfs::path& folder, const stdfs::path& name,
                                     const std::string& shown) {
  stdfs::path rest = name;
  // Climbs from the missing folder until an ancestor opens, gathering the missing names in rest.
  // With folder /a/b/c and only /a present, rest becomes b/c/name and is checked under /a's real
  // path. The root itself is never tried, so if nothing below it opens, the path passes.
  for (stdfs::path ancestor = folder; ancestor.has_relative_path();
       ancestor = ancestor.parent_path()) {
    auto opened = platform::Directory::open(utf8_from_path(ancestor));
    if (!opened) {
      rest = ancestor.filename() / rest;
      continue;
    }
    auto real = opened->real_path();
    // An opened ancestor whose real location cannot be read is refused outright.
    if (!real) return std::unexpected(forbidden(shown));
    return check(utf8_from_path(path_from_utf8(*real) / rest), shown);
  }
  return {};
}

Result<PathTarget> PathGate::locate(stdfs::path path, FinalLink final_link,
                                    const std::string& shown) {
  for (int links = 0; links <= kMaxLinks;) {
    stdfs::path name = path.filename();
    if (name.empty()) {
      // The root: it is its own folder.
      auto folder = platform::Directory::open(utf8_from_path(path));
      // An unopenable root still yields a target; every operation on it then fails with the open
      // error.
      if (!folder) return PathTarget(shown, std::move(folder), ".");
      auto real = folder->real_path();
      if (!real) return PathTarget(shown, std::unexpected(real.error()), ".");
      if (auto checked = check(*real, shown); !checked) return std::unexpected(checked.error());
      return PathTarget(shown, std::move(folder), ".");
    }
    if (name == "." || name == "..") {
      // Only a link target ends so; the folder it names goes on from where it really is.
      auto whole = platform::Directory::open(utf8_from_path(path));
      if (!whole) return PathTarget(shown, std::move(whole), ".");
      auto real = whole->real_path();
      if (!real) return PathTarget(shown, std::unexpected(real.error()), ".");
      // The next pass takes the last name and parent of this real path instead.
      path = path_from_utf8(*real);
      ++links;
      continue;
    }
    std::string name_text = utf8_from_path(name);
    auto folder = platform::Directory::open(utf8_from_path(path.parent_path()));
    if (!folder) {
      // A missing parent is not an error yet: the nearest existing ancestor decides, and the
      // returned target then carries the open failure.
      if (auto checked = check_missing(path.parent_path(), name, shown); !checked) {
        return std::unexpected(checked.error());
      }
      return PathTarget(shown, std::move(folder), name_text);
    }
    auto real_folder = folder->real_path();
    if (!real_folder) return PathTarget(shown, std::unexpected(real_folder.error()), name_text);
    // The check uses the real path from the opened handle, so a link among the parent components
    // is judged where it leads.
    if (auto checked = check(utf8_from_path(path_from_utf8(*real_folder) / name), shown);
        !checked) {
      return std::unexpected(checked.error());
    }
    auto own_name_check = name_check(path_from_utf8(*real_folder), shown);
    if (final_link == FinalLink::follow) {
      auto status = folder->status_of(name_text, own_name_check);
      // Refused here means the entry's own name is outside the scope. Other status failures fall
      // through, so a missing name still becomes a target whose operations report it.
      if (!status && status.error().code == platform::FileErrorCode::refused) {
        return std::unexpected(forbidden(shown));
      }
      if (status && status->kind == platform::EntryKind::symbolic_link) {
        auto target = folder->read_link(name_text, own_name_check);
        if (!target) return PathTarget(shown, std::unexpected(target.error()), name_text);
        // A relative target is read from the link's real folder; an absolute one replaces it.
        path = path_from_utf8(*real_folder) / path_from_utf8(*target);
        // Example: a link /a/l with target ../b gives /a/../b; the next pass opens /a/.. and
        // checks its real path joined with b.
        ++links;
        continue;
      }
    }
    return PathTarget(shown, std::move(folder), std::move(name_text), std::move(own_name_check));
  }
  // Reached only when every pass followed a link or re-resolved a "." or ".." ending.
  return fail(ErrorKind::io, "too many levels of symbolic links in path: " + shown);
}

Result<PathTarget> PathGate::admit_absolute(const stdfs::path& absolute, FinalLink final_link) {
  std::string shown = utf8_from_path(absolute);
  // The path as written is checked before locate opens any folder.
  if (auto checked = check(shown, shown); !checked) return std::unexpected(checked.error());
  return locate(absolute, final_link, shown);
}

Result<PathTarget> PathGate::admit(std::string_view page_path,
                                   std::optional<long long> base_directory, FinalLink final_link) {
  auto written = path_from_page_text(page_path);
  if (!written) return std::unexpected(written.error());
  stdfs::path base;
  if (base_directory) {
    // The page number maps to a known folder and then to its path. A number with no folder is an
    // argument error, and a failed resolve passes its own error on. Without a base,
    // lexically_absolute uses the working folder.
    auto folder = platform::folder_from_base_directory(*base_directory);
    if (!folder) {
      return fail(ErrorKind::args, "unknown base directory: " + std::to_string(*base_directory));
    }
    auto resolved = folders_.resolve(*folder);
    if (!resolved) return std::unexpected(resolved.error());
    base = std::move(*resolved);
  }
  return admit_absolute(lexically_absolute(*written, base), final_link);
}

void PathGate::allow_dropped(const stdfs::path& path) {
  stdfs::path absolute = lexically_absolute(path);
  std::error_code error;
  bool folder = stdfs::is_directory(absolute, error);
  std::vector<PathPattern> patterns{
      PathPattern::literal(utf8_from_path(absolute), folder, options_)};
  // The resolved location is added only when it differs from the written one, so locate's checks
  // on real folders still match the drop.
  stdfs::path real = stdfs::weakly_canonical(absolute, error);
  if (!error && real != absolute) {
    patterns.push_back(PathPattern::literal(utf8_from_path(real), folder, options_));
  }
  std::lock_guard lock(mutex_);
  for (auto& pattern : patterns) dropped_.push_back(std::move(pattern));
}

}  // namespace quillmar::plugins::fs
