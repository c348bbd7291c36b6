#pragma once

#include <span>
#include <string>

#include "base/error.h"

namespace quillmar::platform {

// Starts a program and does not wait for it. The Windows form joins the arguments with blanks
// and hands them to the shell; the POSIX form passes them as they are.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual Result<void> launch(const std::string& file, std::span<const std::string> arguments) = 0;
};

class DetachedLauncher final : public Launcher {
 public:
  Result<void> launch(const std::string& file, std::span<const std::string> arguments) override;
};

}  // namespace quillmar::platform
