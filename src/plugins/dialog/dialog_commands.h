#pragma once

#include "framework/plugin.h"

namespace quillmar::plugins::dialog {

// "message", "ask", "confirm", "open" and "save". The questions block a worker until answered,
// never the main thread.
framework::CommandHandler page_commands();

}  // namespace quillmar::plugins::dialog
