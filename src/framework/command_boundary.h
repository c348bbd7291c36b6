#pragma once

#include "framework/invocation.h"
#include "framework/plugin.h"
#include "framework/responder.h"

namespace quillmar::framework {

// Calls a plugin's command handler so that nothing it throws reaches the engine's callbacks: an
// exception becomes the command's error answer. std::bad_alloc is not an answer and goes on, so
// exhausted memory ends the program as it does everywhere else.
void call_command_handler(const CommandHandler& handler, Invocation invocation,
                          Responder responder);

}  // namespace quillmar::framework
