#include "app/on_setup.h"

#include "app/self_update.h"
#include "base/fatal.h"
#include "context/compiled_config.h"

namespace quillmar::app {

Result<void> on_setup(framework::ApplicationHandle& app) {
  if (context::compiled::test_fault("setup-hook")) {
    return fail(ErrorKind::test_fault, "setup hook failed on request");
  }
  if (context::compiled::test_fault("main-thread-stop")) {
    base::fatal_stop("the start-up hook",
                     Error{ErrorKind::test_fault, "requested by QUILLMAR_TEST_FAULT"});
  }
  // Detached: nobody waits for the task, and the window serves the page meanwhile.
  app.spawn([handle = app] { self_update(handle); });
  return {};
}

}  // namespace quillmar::app
