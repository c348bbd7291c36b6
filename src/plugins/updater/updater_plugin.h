#pragma once

#include "framework/application_handle.h"
#include "framework/plugin.h"
#include "plugins/updater/updater.h"
#include "plugins/updater/updater_settings.h"

namespace quillmar::plugins {

// The updater's settings as its setup read them.
struct UpdaterState {
  updater::UpdaterSettings settings;
};

Result<framework::Plugin> make_updater_plugin();

// An updater for this application: its settings, the running version, the process arguments,
// the clean-up before exit and the platform's HTTP client and launcher. A fatal stop when the
// "updater" plugin is not registered.
Result<updater::Updater> build_updater(const framework::ApplicationHandle& app);

}  // namespace quillmar::plugins
