#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "plugins/fs/file_info.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

Result<FsAnswer> info(CommandContext& context, const FsRequest& request, FinalLink final_link) {
  auto path = admitted_path(context, request.args, "path", final_link);
  if (!path) return std::unexpected(path.error());
  auto found = file_info_at(*path, final_link);
  if (!found) return std::unexpected(found.error());
  return FsAnswer(std::move(*found));
}

// The bytes of every file below `folder`; links are counted as links, never followed.
Result<std::uint64_t> folder_size(const stdfs::path& folder) {
  std::error_code error;
  std::uint64_t total = 0;
  stdfs::recursive_directory_iterator entries(folder, error);
  for (; !error && entries != stdfs::recursive_directory_iterator(); entries.increment(error)) {
    auto status = entries->symlink_status(error);
    if (error) break;
    if (stdfs::is_regular_file(status)) {
      auto bytes = entries->file_size(error);
      if (error) break;
      total += bytes;
    }
  }
  if (error) return std::unexpected(io_failure("read directory", folder, error.value()));
  return total;
}

}  // namespace

Result<FsAnswer> exists(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  struct stat found {};
  if (::stat(path->c_str(), &found) == 0) return FsAnswer(nlohmann::json(true));
  if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return FsAnswer(nlohmann::json(false));
  return std::unexpected(io_failure("get metadata", *path, errno));
}

Result<FsAnswer> stat(CommandContext& context, const FsRequest& request) {
  return info(context, request, FinalLink::follow);
}

Result<FsAnswer> lstat(CommandContext& context, const FsRequest& request) {
  return info(context, request, FinalLink::keep);
}

Result<FsAnswer> size(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  struct stat found {};
  if (::stat(path->c_str(), &found) != 0) {
    return std::unexpected(io_failure("get metadata", *path, errno));
  }
  if (!S_ISDIR(found.st_mode)) return FsAnswer(nlohmann::json(found.st_size));
  auto total = folder_size(*path);
  if (!total) return std::unexpected(total.error());
  return FsAnswer(nlohmann::json(*total));
}

}  // namespace quillmar::plugins::fs
