#pragma once

#include "framework/plugin.h"

namespace quillmar::plugins {

// Native message, question and file dialogs; its state, the dialog facility, is also what the
// self-update flow asks its question with.
Result<framework::Plugin> make_dialog_plugin();

}  // namespace quillmar::plugins
