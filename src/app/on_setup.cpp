/*
 * Runs once the main window exists and checks two test faults first. A "setup-hook" fault makes
 * the hook return an error, while a "main-thread-stop" fault raises a fatal stop on the calling
 * thread. Otherwise it starts the self-update as a spawned task and reports success at once.
 */
#include "app/on_setup.h"

#include "app/self_update.h"
#include "app/self_update_end_line.h"
#include "base/fatal.h"
#include "context/application_context.h"

namespace quillmar::app {

Result<void> on_setup(framework::ApplicationHandle& app) {
  const auto& faults = app.context().variant.test_faults;
  if (faults.requested("setup-hook")) {
    return fail(ErrorKind::test_fault, "setup hook failed on request");
  }
  if (faults.requested("main-thread-stop")) {
    base::fatal_stop("the start-up hook",
                     Error{ErrorKind::test_fault, "requested by QUILLMAR_TEST_FAULT"});
  }
  // Detached: nobody waits for the task, and the window serves the page meanwhile.
  app.spawn([handle = app, announce_end = app.context().variant.test_hooks] {
    // The end line is built before self_update starts and destroyed after it returns, so its
    // lifetime covers the whole update.
    const SelfUpdateEndLine end_line(announce_end);
    self_update(handle);
  });
  return {};
}

}  // namespace quillmar::app
