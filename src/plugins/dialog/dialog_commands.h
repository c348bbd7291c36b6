#pragma once

#include "framework/invocation.h"
#include "framework/responder.h"

namespace quillmar::plugins::dialog {

// "message", "ask", "confirm", "open" and "save". The questions block a worker until answered,
// never the main thread.
void answer_dialog_command(framework::Invocation call, framework::Responder responder);

}  // namespace quillmar::plugins::dialog
