#include "app/on_setup.h"

#include "context/compiled_config.h"

namespace quillmar::app {

Result<void> on_setup(framework::ApplicationHandle&) {
  if (context::compiled::test_fault("setup-hook")) {
    return fail("TestFault", "setup hook failed on request");
  }
  return {};
}

}  // namespace quillmar::app
