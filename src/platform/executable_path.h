#pragma once

#include <filesystem>

#include "base/error.h"

namespace quillmar::platform {

// The running program's own file.
Result<std::filesystem::path> current_executable_path();

}  // namespace quillmar::platform
