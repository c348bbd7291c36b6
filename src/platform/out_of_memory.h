#pragma once

#include <cstddef>

namespace quillmar::platform {

// Prints "memory allocation of <size> bytes failed" on standard error and ends the process at
// once through the platform's fail-fast end: nothing is allocated on the way and nothing is
// cleaned up. Safe on any thread.
[[noreturn]] void report_out_of_memory(std::size_t size) noexcept;

// The report's line, written into `out` without allocating; returns its length.
std::size_t out_of_memory_line(std::size_t size, char (&out)[64]) noexcept;

}  // namespace quillmar::platform
