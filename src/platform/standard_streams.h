#pragma once

#include <string_view>

#include "base/error.h"

namespace quillmar::platform {

// Puts the null device on every standard stream the process was started without. A closed
// descriptor 0, 1 or 2 would otherwise go to the next file opened (the display connection among
// them), and whatever is printed would land there.
Result<void> open_missing_standard_streams();

// Writes all of text to standard output. Without a standard output at all, as in a start from
// the desktop, the text is dropped without error; an output that fails to take it is an error.
Result<void> write_standard_output(std::string_view text);

}  // namespace quillmar::platform
