#pragma once

#include <filesystem>

#include "base/error.h"

namespace quillmar::platform {

// Points the web engine at a runtime folder shipped with the program. Only the fixed-runtime
// install mode asks for it.
Result<void> use_fixed_webview_runtime(const std::filesystem::path& folder);

}  // namespace quillmar::platform
