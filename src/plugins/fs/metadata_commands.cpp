/*
 * Answers the file plugin's metadata commands. Each command first admits the request's "path"
 * argument through admitted_path, then asks the resulting target for its status. stat and lstat
 * share info and differ only in whether a final link is followed. exists turns missing-entry
 * errors into false. size reports a non-directory's own size and, for a directory, opens it and
 * adds up the sizes of the files walk_folder visits.
 */
#include <cstdint>

#include "plugins/fs/file_info.h"
#include "plugins/fs/folder_walk.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

using platform::EntryKind;
using platform::FileErrorCode;

Result<FsAnswer> info(CommandContext& context, const FsRequest& request, FinalLink final_link) {
  auto target = admitted_path(context, request.args, "path", final_link);
  if (!target) return std::unexpected(target.error());
  auto found = target->status();
  if (!found) return io_failed("get metadata", target->shown(), found.error());
  return FsAnswer(file_info_json(*found));
}

// The bytes of every file below `folder`; links are counted as links, never followed.
platform::FileResult<std::uint64_t> folder_size(const platform::Directory& folder) {
  std::uint64_t total = 0;
  FolderVisitor counting{
      .entry = [&total](const platform::Directory& in,
                        const platform::DirectoryEntry& entry) -> platform::FileResult<void> {
        // Only entries of the file kind add bytes; every other kind, links included, adds nothing
        // here.
        if (entry.kind != EntryKind::file) return {};
        auto status = in.status_of(entry.name);
        if (!status) return std::unexpected(status.error());
        total += status->size;
        return {};
      },
      .leave = [](const platform::Directory&, const std::string&) -> platform::FileResult<void> {
        // Leaving a folder needs no work, since the total is updated per file.
        return {};
      },
  };
  if (auto walked = walk_folder(folder, counting); !walked) return std::unexpected(walked.error());
  return total;
}

}  // namespace

Result<FsAnswer> exists(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto found = target->status();
  if (found) return FsAnswer(nlohmann::json(true));
  auto code = found.error().code;
  // Only these three codes answer false; any other status failure is reported as an I/O error
  // rather than hidden behind false.
  if (code == FileErrorCode::not_found || code == FileErrorCode::not_a_directory ||
      code == FileErrorCode::symbolic_link) {
    return FsAnswer(nlohmann::json(false));
  }
  return io_failed("get metadata", target->shown(), found.error());
}

Result<FsAnswer> stat(CommandContext& context, const FsRequest& request) {
  return info(context, request, FinalLink::follow);
}

Result<FsAnswer> lstat(CommandContext& context, const FsRequest& request) {
  return info(context, request, FinalLink::keep);
}

Result<FsAnswer> size(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto found = target->status();
  if (!found) return io_failed("get metadata", target->shown(), found.error());
  // Anything but a directory, including what a followed final link leads to, answers its own size;
  // only a directory is walked.
  if (found->kind != EntryKind::directory) return FsAnswer(nlohmann::json(found->size));
  auto folder = target->open_directory();
  if (!folder) return io_failed("read directory", target->shown(), folder.error());
  auto total = folder_size(*folder);
  if (!total) return io_failed("read directory", target->shown(), total.error());
  return FsAnswer(nlohmann::json(*total));
}

}  // namespace quillmar::plugins::fs
