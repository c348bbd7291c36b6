#pragma once

#include <cstddef>
#include <functional>

namespace quillmar::testing {

// Runs `work` on a new thread whose stack can grow to `bytes` and no further, and waits for it:
// a recursion that a caller can make deep ends the test process there rather than passing on a
// large stack.
void run_on_small_stack(std::size_t bytes, std::function<void()> work);

}  // namespace quillmar::testing
