/*
 * Implements the mkdir, read_dir, remove and rename commands. Each command first passes its paths
 * through the gate via admitted_path. It then works through the folder handle and the entry name
 * that the admitted target holds, together with the target's name check. mkdir follows a final
 * link, while remove and rename keep it. File-system failures become io errors naming the path, or
 * forbidden errors when the gate refused.
 */
#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/utf8.h"
#include "platform/path_text.h"
#include "plugins/fs/folder_walk.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::FileErrorCode;

// The answer to making `target`: with parents, a folder that is there already counts as made.
Result<void> made_answer(const PathTarget& target, bool parents,
                         const platform::FileResult<void>& made) {
  // Any other code, or already_exists without parents, fails as usual, and so does an existing
  // entry that is not a folder.
  if (!made && parents && made.error().code == FileErrorCode::already_exists) {
    auto found = target.status();
    // For example, a recursive mkdir of a folder that already exists succeeds.
    if (found && found->kind == platform::EntryKind::directory) return {};
  }
  if (!made) return io_failed("create directory", target.shown(), made.error());
  return {};
}

// Parents are created through the gate as well, so a missing folder outside the scope is not
// made on the way. The missing ones are found walking up and made walking down, in a list rather
// than by recursion, as a page chooses how many names a path has.
Result<void> make_folder(PathGate& gate, const stdfs::path& path, std::uint32_t mode,
                         bool parents) {
  std::vector<stdfs::path> missing;
  // Walks up from the full path, trying to make each level. The loop stops at the first level that
  // is made, already there, or failing for a reason other than a missing parent.
  for (stdfs::path at = path;; at = at.parent_path()) {
    auto target = gate.admit_absolute(at, FinalLink::follow);
    if (!target) return std::unexpected(target.error());
    auto made = target->make_directory(mode);
    // The climb goes on only with parents, only on not_found, and only while a parent exists. At a
    // root, parent_path() equals the path, which ends the climb.
    if (!made && parents && made.error().code == FileErrorCode::not_found &&
        at.has_relative_path() && at.parent_path() != at) {
      missing.push_back(at);
      continue;
    }
    if (auto done = made_answer(*target, parents, made); !done) return done;
    break;
  }
  // For example, for /a/b/c with only /a present, missing holds /a/b/c then /a/b. Walking it in
  // reverse makes /a/b before /a/b/c.
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    auto target = gate.admit_absolute(*at, FinalLink::follow);
    if (!target) return std::unexpected(target.error());
    // Each level goes through the gate again just before it is made.
    if (auto done = made_answer(*target, parents, target->make_directory(mode)); !done) {
      return done;
    }
  }
  return {};
}

// Removes the folder `name` in `parent` and all it holds; links are removed, never followed.
// `check` decides on the folder's own name before anything in it goes.
platform::FileResult<void> remove_tree(const platform::Directory& parent, const std::string& name,
                                       const platform::NameCheck& check) {
  // Opening the folder applies the name check, so the walk never starts inside a folder the check
  // refuses.
  auto folder = parent.open_directory(name, check);
  if (!folder) return std::unexpected(folder.error());
  // The visitor removes each non-folder entry with remove_file, and removes inner folders with
  // remove_directory in its leave step.
  FolderVisitor removal{
      .entry = [](const platform::Directory& in,
                  const platform::DirectoryEntry& entry) { return in.remove_file(entry.name); },
      .leave = [](const platform::Directory& in,
                  const std::string& inner) { return in.remove_directory(inner); },
  };
  if (auto emptied = walk_folder(*folder, removal); !emptied) return emptied;
  // Removes the emptied folder itself, checking its name once more.
  return parent.remove_directory(name, check);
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
  // The path is rebuilt from the admitted text, because make_folder admits every level on its own.
  // The mode defaults to 0777.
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
  // Sorted by the byte order of the names, so the listing does not depend on the order the system
  // returns.
  std::sort(entries->begin(), entries->end(),
            [](const auto& left, const auto& right) { return left.name < right.name; });
  nlohmann::json answer = nlohmann::json::array();
  for (const auto& entry : *entries) {
    using platform::EntryKind;
    // Names are converted by to_valid_utf8 so they fit in JSON. A link reports only isSymlink as
    // true.
    answer.push_back({{"name", base::to_valid_utf8(entry.name)},
                      {"isDirectory", entry.kind == EntryKind::directory},
                      {"isFile", entry.kind == EntryKind::file},
                      {"isSymlink", entry.kind == EntryKind::symbolic_link}});
  }
  return FsAnswer(std::move(answer));
}

Result<FsAnswer> remove(CommandContext& context, const FsRequest& request) {
  // keep: a link at the path is removed itself, never its target.
  auto target = admitted_path(context, request.args, "path", FinalLink::keep);
  if (!target) return std::unexpected(target.error());
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto recursive = bool_option(*options, "recursive", false);
  if (!recursive) return std::unexpected(recursive.error());
  auto found = target->status();
  if (!found) return io_failed("remove", target->shown(), found.error());
  platform::FileResult<void> removed;
  // Any entry whose kind is not directory goes through remove_file.
  if (found->kind != platform::EntryKind::directory) {
    removed = target->remove_file();
  } else if (*recursive) {
    removed = remove_tree(*target->folder(), target->name(), target->name_check());
  } else {
    // Without recursive, the folder goes to remove_directory alone, and its contents are left
    // untouched.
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
  // A refusal keeps the gate's own text. Other failures name both paths.
  auto failed = [&](const platform::FileError& error) {
    if (error.code == FileErrorCode::refused) return fail(ErrorKind::forbidden, error.text);
    return fail(ErrorKind::io, "failed to rename path: " + from->shown() +
                                   " to path: " + to->shown() + " with error: " + error.text);
  };
  // folder() is itself a result, so a failure to open either parent folder is reported with the
  // same wording.
  if (!from->folder()) return failed(from->folder().error());
  if (!to->folder()) return failed(to->folder().error());
  // Replace::allowed lets the move overwrite an entry at newPath. Each side's name check applies
  // to its own name.
  if (auto moved = from->folder()->move_entry(from->name(), *to->folder(), to->name(),
                                              platform::Directory::Replace::allowed,
                                              from->name_check(), to->name_check());
      !moved) {
    return failed(moved.error());
  }
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
