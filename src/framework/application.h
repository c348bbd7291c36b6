#pragma once

#include <functional>
#include <memory>

#include "base/error.h"
#include "framework/application_handle.h"

namespace quillmar::framework {

class ApplicationCore;
using SetupHook = std::function<Result<void>(ApplicationHandle&)>;

// A built application, ready to run its event loop.
class Application {
 public:
  Application(std::shared_ptr<ApplicationCore> core, SetupHook setup)
      : core_(std::move(core)), setup_(std::move(setup)) {}

  ApplicationHandle handle() const { return ApplicationHandle(core_); }

  // Runs the event loop; creates the configured windows and calls the start-up hook when the
  // loop is ready. Ends the process with the exit code requested when the application exits.
  [[noreturn]] void run();

 private:
  std::shared_ptr<ApplicationCore> core_;
  SetupHook setup_;
};

}  // namespace quillmar::framework
