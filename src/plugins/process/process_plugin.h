#pragma once

#include "framework/plugin.h"

namespace quillmar::plugins {

// "exit" ends the application with {"code": N} (0 when absent) after the clean-up before exit;
// "restart" starts the program again.
Result<framework::Plugin> make_process_plugin();

}  // namespace quillmar::plugins
