#pragma once

#include "framework/application_handle.h"

namespace quillmar::app {

// The background task on_setup starts: checks for a newer release, asks the user and installs
// it. A failure ends this task alone with a fatal report on standard error.
void self_update(framework::ApplicationHandle handle);

}  // namespace quillmar::app
