#pragma once

#include "context/application_context.h"

namespace quillmar::app {

// The body of the context thread: builds the context and hands it back as the thread's result.
context::ApplicationContext context_thread_body();

// Runs context_thread_body on its own thread with an 8 MiB stack and joins it. Ends the process
// with 101 when the thread cannot start or the build stops.
context::ApplicationContext build_context_on_own_thread();

}  // namespace quillmar::app
