#pragma once

#include <source_location>
#include <string_view>

#include "base/error.h"

namespace quillmar::context {

// A constant that had to parse did not: reports it and unwinds the context thread, which the
// start-up routine sees as a failed build.
[[noreturn]] void fatal_in_context_build(
    std::string_view step, const Error& error,
    std::source_location where = std::source_location::current());

}  // namespace quillmar::context
