#pragma once

#include <string>
#include <vector>

#include "base/semver.h"
#include "framework/plugin.h"

namespace quillmar::plugins {

// The updater's settings as its setup read them, with the running version.
struct UpdaterState {
  std::vector<std::string> endpoints;
  std::string pubkey;
  base::SemVer current_version;
};

Result<framework::Plugin> make_updater_plugin();

}  // namespace quillmar::plugins
