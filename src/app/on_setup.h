#pragma once

#include "base/error.h"
#include "framework/application_handle.h"

namespace quillmar::app {

// The start-up hook, called once the main window exists.
Result<void> on_setup(framework::ApplicationHandle& app);

}  // namespace quillmar::app
