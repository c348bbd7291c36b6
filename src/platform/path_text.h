#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmar::platform {

// The one conversion between UTF-8 path text and the system's path form. A narrow
// std::filesystem::path constructor would read the text in the ANSI code page on Windows.
std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace quillmar::platform
