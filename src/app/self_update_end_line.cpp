#include "app/self_update_end_line.h"

#include <cstdio>

#include "context/compiled_config.h"

namespace quillmar::app {

SelfUpdateEndLine::~SelfUpdateEndLine() {
  if (!context::compiled::test_fault("self-update-end")) return;
  std::fputs("test hook: the self-update task ended\n", stderr);
  std::fflush(stderr);
}

}  // namespace quillmar::app
