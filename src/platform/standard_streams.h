#pragma once

#include "base/error.h"

namespace quillmar::platform {

// Puts the null device on every standard stream the process was started without. A closed
// descriptor 0, 1 or 2 would otherwise go to the next file opened (the display connection among
// them), and whatever is printed would land there.
Result<void> open_missing_standard_streams();

}  // namespace quillmar::platform
