#pragma once

#include <filesystem>
#include <optional>

namespace quillmar::plugins::fs {

// Where the absolute `path` really is: the longest part of it that opens as a folder, as the
// opened handle reports its location (links, junctions and short names resolved by the system),
// with the names below it appended as written. nullopt when no part of it opens or the handle
// cannot say where it is.
std::optional<std::filesystem::path> real_location(const std::filesystem::path& path);

}  // namespace quillmar::plugins::fs
