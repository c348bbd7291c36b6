#pragma once

#include <string>

namespace quillmar::platform::win32 {

// The full path of the running program's file (GetModuleFileNameW), or empty when the system
// cannot say.
std::wstring running_program_path();

}  // namespace quillmar::platform::win32
