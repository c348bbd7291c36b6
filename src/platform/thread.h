#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "base/error.h"

namespace quillmar::platform {

// Runs body on a new thread with a stack of stack_bytes and waits for it to end. When the thread
// cannot start, the error's message is the system's sentence with its code.
Result<void> run_on_own_thread(std::size_t stack_bytes, std::function<void()> body);

// Names the calling thread for fatal reports and, where the system has thread names, for it too.
void name_current_thread(std::string_view name);

}  // namespace quillmar::platform
