#pragma once

#include "framework/plugin.h"

namespace quillmar::plugins::updater {

// "check", "download", "install" and "download_and_install" for the page. Each runs on the
// worker pool; offers and verified packages are page resources.
framework::CommandHandler page_commands();

}  // namespace quillmar::plugins::updater
