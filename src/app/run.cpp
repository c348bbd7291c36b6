#include "app/run.h"

#include <cstdlib>

#include "app/context_thread.h"

namespace quillmar::app {

void run(int, char**) {
  auto context = build_context_on_own_thread();
  (void)context;
  std::exit(0);
}

}  // namespace quillmar::app
