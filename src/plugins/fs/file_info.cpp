/*
 * Turns a platform::FileStatus into the JSON object the page reads as file information. It holds
 * kind flags, size, timestamps and, where the platform reports them, POSIX fields, with null for
 * anything the status lacks.
 */
#include "plugins/fs/file_info.h"

namespace quillmar::plugins::fs {
namespace {

template <class T>
nlohmann::json or_null(const std::optional<T>& value) {
  // Wrapping the present value lets JSON pick its type. An empty optional becomes JSON null rather
  // than a missing key, so the object always has the same members.
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json file_info_json(const platform::FileStatus& status) {
  using platform::EntryKind;
  nlohmann::json out = nlohmann::json::object();
  // At most one of the three kind flags is true; an entry of any other kind reports all three as
  // false.
  out["isFile"] = status.kind == EntryKind::file;
  out["isDirectory"] = status.kind == EntryKind::directory;
  out["isSymlink"] = status.kind == EntryKind::symbolic_link;
  out["size"] = status.size;
  out["mtime"] = or_null(status.modified_ms);
  out["atime"] = or_null(status.accessed_ms);
  out["birthtime"] = or_null(status.created_ms);
  out["readonly"] = status.readonly;
  out["fileAttributes"] = or_null(status.attributes);
  const auto& posix = status.posix;
  // Takes a pointer to a PosixStatus member. When the status has no POSIX block, every one of the
  // nine fields below is null.
  auto field = [&](auto member) {
    return posix ? nlohmann::json((*posix).*member) : nlohmann::json(nullptr);
  };
  out["dev"] = field(&platform::PosixStatus::device);
  out["ino"] = field(&platform::PosixStatus::inode);
  out["mode"] = field(&platform::PosixStatus::mode);
  out["nlink"] = field(&platform::PosixStatus::links);
  out["uid"] = field(&platform::PosixStatus::user);
  out["gid"] = field(&platform::PosixStatus::group);
  out["rdev"] = field(&platform::PosixStatus::special_device);
  out["blksize"] = field(&platform::PosixStatus::block_size);
  out["blocks"] = field(&platform::PosixStatus::blocks);
  return out;
}

}  // namespace quillmar::plugins::fs
