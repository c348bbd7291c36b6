#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmar::plugins::updater {

enum class InstallMode { basic_ui, quiet, passive };

struct WindowsInstallSettings {
  InstallMode install_mode = InstallMode::passive;
  std::vector<std::string> installer_args;
};

// The "updater" section of the plugin settings.
struct UpdaterSettings {
  std::vector<std::string> endpoints;  // parsed URL texts, in the order they are tried
  std::string pubkey;
  bool dangerous_insecure_transport_protocol = false;
  WindowsInstallSettings windows;

  static Result<UpdaterSettings> from_json(const nlohmann::json& section);
};

// Endpoints and package addresses alike must be https unless the settings allow insecure
// transport.
Result<void> require_secure_transport(std::string_view scheme, bool insecure_allowed);

}  // namespace quillmar::plugins::updater
