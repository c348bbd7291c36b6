#pragma once

// What Windows takes as the name of a file or folder; case_folded() (platform/file_system.h),
// how it compares names, is in file_names.cpp as well.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar::platform::win32 {

// What NTFS holds in one name, in UTF-16 units.
inline constexpr std::size_t kMaxNameUnits = 255;

// Why Windows cannot use `name` (one component) as the name of a file or folder: it names a
// device, or ends in a dot or a blank. Empty when it can.
std::string unusable_name(std::wstring_view name);

}  // namespace quillmar::platform::win32
