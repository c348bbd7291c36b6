#pragma once

#include <optional>
#include <string>

namespace quillmar::platform {

// A variable of this process's environment. Windows' value is read as UTF-16 and kept whole: an
// unpaired surrogate stays in its three-byte form, so a value that is not Unicode is not valid
// UTF-8 either.
std::optional<std::string> process_environment(const char* name);

}  // namespace quillmar::platform
