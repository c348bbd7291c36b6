#pragma once

#include "context/application_context.h"

namespace quillmar::context {

// The 32x32 RGBA icon every window gets unless it names its own; the pixels stay in the
// program's constant data.
RgbaImage default_window_icon();

}  // namespace quillmar::context
