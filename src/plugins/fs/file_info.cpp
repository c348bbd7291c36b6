#include "plugins/fs/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "plugins/fs/command_args.h"

namespace quillmar::plugins::fs {
namespace {

nlohmann::json milliseconds(const struct statx_timestamp& time) {
  return time.tv_sec * 1000 + static_cast<std::int64_t>(time.tv_nsec / 1000000);
}

nlohmann::json to_json(const struct statx& info) {
  nlohmann::json birth = nullptr;
  if ((info.stx_mask & STATX_BTIME) != 0) birth = milliseconds(info.stx_btime);
  nlohmann::json out = nlohmann::json::object();
  out["isFile"] = S_ISREG(info.stx_mode);
  out["isDirectory"] = S_ISDIR(info.stx_mode);
  out["isSymlink"] = S_ISLNK(info.stx_mode);
  out["size"] = info.stx_size;
  out["mtime"] = milliseconds(info.stx_mtime);
  out["atime"] = milliseconds(info.stx_atime);
  out["birthtime"] = birth;
  out["readonly"] = (info.stx_mode & 0222) == 0;
  out["fileAttributes"] = nullptr;
  out["dev"] = static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor));
  out["ino"] = info.stx_ino;
  out["mode"] = info.stx_mode;
  out["nlink"] = info.stx_nlink;
  out["uid"] = info.stx_uid;
  out["gid"] = info.stx_gid;
  out["rdev"] = static_cast<std::uint64_t>(makedev(info.stx_rdev_major, info.stx_rdev_minor));
  out["blksize"] = info.stx_blksize;
  out["blocks"] = info.stx_blocks;
  return out;
}

constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

Result<nlohmann::json> file_info_at(const std::filesystem::path& path, FinalLink final_link) {
  struct statx info {};
  int flags = final_link == FinalLink::keep ? AT_SYMLINK_NOFOLLOW : 0;
  if (::statx(AT_FDCWD, path.c_str(), flags, kWanted, &info) != 0) {
    return std::unexpected(io_failure("get metadata", path, errno));
  }
  return to_json(info);
}

Result<nlohmann::json> file_info_of(int fd, const std::filesystem::path& shown_path) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, kWanted, &info) != 0) {
    return std::unexpected(io_failure("get metadata", shown_path, errno));
  }
  return to_json(info);
}

}  // namespace quillmar::plugins::fs
