#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"

namespace quillmar::platform {

// Extracts every entry of a zip archive into the existing folder `folder` (UTF-8). An entry whose
// name is absolute or holds "..", a hard link that leaves the folder, a link on the way to an
// entry and an entry over an existing file are refused (kind "Extract"), so nothing lands outside
// the folder.
Result<void> extract_zip_archive(std::span<const std::uint8_t> archive, std::string_view folder);

}  // namespace quillmar::platform
