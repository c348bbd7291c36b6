#pragma once

#include "framework/plugin.h"

namespace quillmar::plugins {

// The native dialog facility's handle; the self-update flow finds it through the application.
struct DialogState {};

Result<framework::Plugin> make_dialog_plugin();

}  // namespace quillmar::plugins
