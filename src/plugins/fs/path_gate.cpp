#include "plugins/fs/path_gate.h"

#include <system_error>
#include <utility>

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

Error forbidden(const stdfs::path& path) {
  return Error("Forbidden", "forbidden path: " + path.string());
}

}  // namespace

PathGate::PathGate(PatternOptions options, platform::KnownFolders folders, ScopeSource source)
    : options_(options), folders_(std::move(folders)), source_(std::move(source)) {}

Result<std::shared_ptr<const FsScope>> PathGate::scope() {
  std::lock_guard lock(mutex_);
  if (compiled_) return compiled_;
  auto compiled = FsScope::compile(source_ ? source_() : ScopeEntries{}, folders_, options_);
  if (!compiled) return std::unexpected(compiled.error());
  compiled_ = std::make_shared<const FsScope>(std::move(*compiled));
  return compiled_;
}

bool PathGate::dropped_admits(const stdfs::path& path) const {
  std::lock_guard lock(mutex_);
  for (const auto& pattern : dropped_) {
    if (pattern.matches(path.native())) return true;
  }
  return false;
}

Result<void> PathGate::check(const stdfs::path& path) {
  auto compiled = scope();
  if (!compiled) return std::unexpected(compiled.error());
  if ((*compiled)->is_denied(path)) return std::unexpected(forbidden(path));
  if ((*compiled)->is_admitted(path) || dropped_admits(path)) return {};
  return std::unexpected(forbidden(path));
}

Result<stdfs::path> PathGate::admit(std::string_view page_path,
                                    std::optional<long long> base_directory, FinalLink final_link) {
  auto written = path_from_page_text(page_path);
  if (!written) return std::unexpected(written.error());
  stdfs::path path = *written;
  if (base_directory) {
    auto folder = platform::folder_from_base_directory(*base_directory);
    if (!folder) {
      return fail("Args", "unknown base directory: " + std::to_string(*base_directory));
    }
    auto base = folders_.resolve(*folder);
    if (!base) return std::unexpected(base.error());
    path = *base / path;
  }
  stdfs::path absolute = lexically_absolute(path);
  if (auto checked = check(absolute); !checked) return std::unexpected(checked.error());
  auto real = real_path(absolute, final_link);
  if (!real) return std::unexpected(real.error());
  if (*real != absolute) {
    if (auto checked = check(*real); !checked) return std::unexpected(forbidden(absolute));
  }
  return absolute;
}

void PathGate::allow_dropped(const stdfs::path& path) {
  stdfs::path absolute = lexically_absolute(path);
  std::error_code error;
  bool folder = stdfs::is_directory(absolute, error);
  std::vector<PathPattern> patterns{PathPattern::literal(absolute.string(), folder, options_)};
  stdfs::path real = stdfs::weakly_canonical(absolute, error);
  if (!error && real != absolute) {
    patterns.push_back(PathPattern::literal(real.string(), folder, options_));
  }
  std::lock_guard lock(mutex_);
  for (auto& pattern : patterns) dropped_.push_back(std::move(pattern));
}

}  // namespace quillmar::plugins::fs
