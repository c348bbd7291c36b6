#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/utf8.h"
#include "platform/path_text.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::FileErrorCode;

// Parents are created through the gate as well, so a missing folder outside the scope is not
// made on the way.
Result<void> make_folder(PathGate& gate, const stdfs::path& path, std::uint32_t mode,
                         bool parents) {
  auto target = gate.admit_absolute(path, FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto made = target->make_directory(mode);
  if (!made && parents && made.error().code == FileErrorCode::not_found &&
      path.has_relative_path() && path.parent_path() != path) {
    if (auto parent = make_folder(gate, path.parent_path(), mode, true); !parent) return parent;
    target = gate.admit_absolute(path, FinalLink::follow);
    if (!target) return std::unexpected(target.error());
    made = target->make_directory(mode);
  }
  if (!made && parents && made.error().code == FileErrorCode::already_exists) {
    auto found = target->status();
    if (found && found->kind == platform::EntryKind::directory) return {};
  }
  if (!made) return io_failed("create directory", target->shown(), made.error());
  return {};
}

// Removes the folder `name` in `parent` and all it holds; links are removed, never followed.
platform::FileResult<void> remove_tree(const platform::Directory& parent, const std::string& name) {
  auto folder = parent.open_directory(name);
  if (!folder) return std::unexpected(folder.error());
  auto entries = folder->entries();
  if (!entries) return std::unexpected(entries.error());
  for (const auto& entry : *entries) {
    auto removed = entry.kind == platform::EntryKind::directory ? remove_tree(*folder, entry.name)
                                                                : folder->remove_file(entry.name);
    if (!removed) return removed;
  }
  return parent.remove_directory(name);
}

}  // namespace

Result<FsAnswer> mkdir(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto recursive = bool_option(*options, "recursive", false);
  if (!recursive) return std::unexpected(recursive.error());
  auto mode = mode_option(*options);
  if (!mode) return std::unexpected(mode.error());
  if (auto made = make_folder(context.gate, platform::path_from_utf8(target->shown()),
                              mode->value_or(0777), *recursive);
      !made) {
    return std::unexpected(made.error());
  }
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> read_dir(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto folder = target->open_directory();
  if (!folder) return io_failed("read directory", target->shown(), folder.error());
  auto entries = folder->entries();
  if (!entries) return io_failed("read directory", target->shown(), entries.error());
  std::sort(entries->begin(), entries->end(),
            [](const auto& left, const auto& right) { return left.name < right.name; });
  nlohmann::json answer = nlohmann::json::array();
  for (const auto& entry : *entries) {
    using platform::EntryKind;
    answer.push_back({{"name", base::to_valid_utf8(entry.name)},
                      {"isDirectory", entry.kind == EntryKind::directory},
                      {"isFile", entry.kind == EntryKind::file},
                      {"isSymlink", entry.kind == EntryKind::symbolic_link}});
  }
  return FsAnswer(std::move(answer));
}

Result<FsAnswer> remove(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::keep);
  if (!target) return std::unexpected(target.error());
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto recursive = bool_option(*options, "recursive", false);
  if (!recursive) return std::unexpected(recursive.error());
  auto found = target->status();
  if (!found) return io_failed("remove", target->shown(), found.error());
  platform::FileResult<void> removed;
  if (found->kind != platform::EntryKind::directory) {
    removed = target->remove_file();
  } else if (*recursive) {
    removed = remove_tree(*target->folder(), target->name());
  } else {
    removed = target->remove_directory();
  }
  if (!removed) return io_failed("remove", target->shown(), removed.error());
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> rename(CommandContext& context, const FsRequest& request) {
  auto from = admitted_path(context, request.args, "oldPath", FinalLink::keep);
  if (!from) return std::unexpected(from.error());
  auto to = admitted_path(context, request.args, "newPath", FinalLink::keep);
  if (!to) return std::unexpected(to.error());
  auto failed = [&](const platform::FileError& error) {
    if (error.code == FileErrorCode::refused) return fail("Forbidden", error.text);
    return fail("Io", "failed to rename path: " + from->shown() + " to path: " + to->shown() +
                          " with error: " + error.text);
  };
  if (!from->folder()) return failed(from->folder().error());
  if (!to->folder()) return failed(to->folder().error());
  if (auto moved = from->folder()->move_entry(from->name(), *to->folder(), to->name(),
                                              platform::Directory::Replace::allowed,
                                              from->name_check(), to->name_check());
      !moved) {
    return failed(moved.error());
  }
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
