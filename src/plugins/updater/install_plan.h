#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/updater/updater_settings.h"

namespace quillmar::plugins::updater {

// The program to start and its arguments; the Windows shell gets them joined by blanks.
struct InstallCommand {
  std::string file;
  std::vector<std::string> arguments;
};

// The executable installer itself, with the mode's arguments, "/UPDATE", "/ARGS", the program's
// own arguments and the configured installer arguments.
InstallCommand executable_install_command(const std::string& installer,
                                          const WindowsInstallSettings& settings,
                                          std::span<const std::string> program_arguments);

// msiexec with the package, which is quoted: its path holds the product name and so a blank.
InstallCommand windows_installer_command(const std::string& package,
                                         const WindowsInstallSettings& settings,
                                         std::span<const std::string> program_arguments,
                                         std::optional<std::string> system_root);

// One program argument as it goes inside LAUNCHAPPARGS="...".
std::string escape_launch_app_argument(std::string_view argument);

std::string join_arguments(std::span<const std::string> arguments);

}  // namespace quillmar::plugins::updater
