#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "base/utf8.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

Result<void> make_folder(const stdfs::path& path, mode_t mode, bool parents) {
  if (::mkdir(path.c_str(), mode) == 0) return {};
  int error = errno;
  if (parents && error == ENOENT && path.has_parent_path() && path.parent_path() != path) {
    if (auto parent = make_folder(path.parent_path(), mode, true); !parent) return parent;
    if (::mkdir(path.c_str(), mode) == 0) return {};
    error = errno;
  }
  if (parents && error == EEXIST) {
    struct stat found {};
    if (::stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode)) return {};
  }
  return std::unexpected(io_failure("create directory", path, error));
}

}  // namespace

Result<FsAnswer> mkdir(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto recursive = bool_option(*options, "recursive", false);
  if (!recursive) return std::unexpected(recursive.error());
  auto mode = mode_option(*options);
  if (!mode) return std::unexpected(mode.error());
  if (auto made = make_folder(*path, mode->value_or(0777), *recursive); !made) {
    return std::unexpected(made.error());
  }
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> read_dir(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  std::error_code error;
  stdfs::directory_iterator entries(*path, error);
  if (error) return std::unexpected(io_failure("read directory", *path, error.value()));
  std::vector<std::pair<std::string, nlohmann::json>> found;
  for (; entries != stdfs::directory_iterator(); entries.increment(error)) {
    if (error) return std::unexpected(io_failure("read directory", *path, error.value()));
    auto status = entries->symlink_status(error);
    if (error) return std::unexpected(io_failure("read directory", *path, error.value()));
    std::string name = base::to_valid_utf8(entries->path().filename().native());
    nlohmann::json entry = {{"name", name},
                            {"isDirectory", stdfs::is_directory(status)},
                            {"isFile", stdfs::is_regular_file(status)},
                            {"isSymlink", stdfs::is_symlink(status)}};
    found.emplace_back(entries->path().filename().native(), std::move(entry));
  }
  if (error) return std::unexpected(io_failure("read directory", *path, error.value()));
  std::sort(found.begin(), found.end(),
            [](const auto& left, const auto& right) { return left.first < right.first; });
  nlohmann::json answer = nlohmann::json::array();
  for (auto& [name, entry] : found) answer.push_back(std::move(entry));
  return FsAnswer(std::move(answer));
}

Result<FsAnswer> remove(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::keep);
  if (!path) return std::unexpected(path.error());
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto recursive = bool_option(*options, "recursive", false);
  if (!recursive) return std::unexpected(recursive.error());
  struct stat found {};
  if (::lstat(path->c_str(), &found) != 0) {
    return std::unexpected(io_failure("remove", *path, errno));
  }
  if (!S_ISDIR(found.st_mode)) {
    if (::unlink(path->c_str()) != 0) return std::unexpected(io_failure("remove", *path, errno));
  } else if (*recursive) {
    std::error_code error;
    stdfs::remove_all(*path, error);  // removes links, never what they point to
    if (error) return std::unexpected(io_failure("remove", *path, error.value()));
  } else if (::rmdir(path->c_str()) != 0) {
    return std::unexpected(io_failure("remove", *path, errno));
  }
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> rename(CommandContext& context, const FsRequest& request) {
  auto from = admitted_path(context, request.args, "oldPath", FinalLink::keep);
  if (!from) return std::unexpected(from.error());
  auto to = admitted_path(context, request.args, "newPath", FinalLink::keep);
  if (!to) return std::unexpected(to.error());
  if (std::rename(from->c_str(), to->c_str()) != 0) {
    int error = errno;
    return fail("Io", "failed to rename path: " + from->string() + " to path: " + to->string() +
                          " with error: " + std::generic_category().message(error));
  }
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
