#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/error.h"
#include "plugins/fs/path_resolution.h"

namespace quillmar::plugins::fs {

// The page's file information: isFile, isDirectory, isSymlink, size, mtime, atime, birthtime
// (milliseconds since the epoch, null where the file system keeps none), readonly,
// fileAttributes (null here), dev, ino, mode, nlink, uid, gid, rdev, blksize, blocks.
Result<nlohmann::json> file_info_at(const std::filesystem::path& path, FinalLink final_link);
Result<nlohmann::json> file_info_of(int fd, const std::filesystem::path& shown_path);

}  // namespace quillmar::plugins::fs
