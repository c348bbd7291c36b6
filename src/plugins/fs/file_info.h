#pragma once

#include <nlohmann/json.hpp>

#include "platform/file_system.h"

namespace quillmar::plugins::fs {

// The page's file information: isFile, isDirectory, isSymlink, size, mtime, atime, birthtime
// (milliseconds since the epoch, null where the file system keeps none), readonly,
// fileAttributes, dev, ino, mode, nlink, uid, gid, rdev, blksize, blocks (null where the
// platform has none).
nlohmann::json file_info_json(const platform::FileStatus& status);

}  // namespace quillmar::plugins::fs
