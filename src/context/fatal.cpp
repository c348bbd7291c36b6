#include "context/fatal.h"

#include "base/fatal.h"

namespace quillmar::context {

void fatal_in_context_build(std::string_view step, const Error& error) {
  base::fatal_stop("src/context/build_context.cpp", step, error);
}

}  // namespace quillmar::context
