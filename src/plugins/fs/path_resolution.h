#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::plugins::fs {

// Whether the last component, when it is a symbolic link, is followed (open, stat) or acted on
// itself (lstat, remove, rename).
enum class FinalLink { follow, keep };

// Absolute against `base` (the working folder when empty), with "." dropped and ".." resolved
// without touching the disk. On Windows "\\?\C:\a" is "C:\a", and a network path
// ("\\server\share\a") stays one.
std::filesystem::path lexically_absolute(const std::filesystem::path& path,
                                         const std::filesystem::path& base = {});

// Whether nothing is above `path`: "/", "C:\", and on Windows a network root "\\server\share".
bool is_root(const std::filesystem::path& path);

// Decodes %XX escapes ("a%20b" gives "a b"); a broken escape is an error.
Result<std::string> percent_decode(std::string_view text);

// A page's path text: a plain path, or a "file:" URL turned into its path.
Result<std::filesystem::path> path_from_page_text(std::string_view text);

}  // namespace quillmar::plugins::fs
