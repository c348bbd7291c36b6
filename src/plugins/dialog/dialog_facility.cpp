/*
 * Sends the built question to the main-thread queue and waits.
 */
#include "plugins/dialog/dialog_facility.h"

namespace quillmar::plugins::dialog {

Result<bool> MessageDialogBuilder::blocking_show() const {
  return platform::ask_and_wait(*main_thread_, question_);
}

}  // namespace quillmar::plugins::dialog
