/*
 * Forwards a failed context-build step, its error and its call site to base::fatal_stop.
 */
#include "context/fatal.h"

#include "base/fatal.h"

namespace quillmar::context {

void fatal_in_context_build(std::string_view step, const Error& error, std::source_location where) {
  base::fatal_stop(step, error, where);
}

}  // namespace quillmar::context
