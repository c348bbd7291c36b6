#pragma once

#include <gtk/gtk.h>

#include "platform/message_dialog.h"

namespace quillmar::platform::gtk {

// The dialog for `question`, made but not shown; null when GTK cannot make one. GTK owns it as a
// toplevel until gtk_widget_destroy.
GtkWidget* make_message_dialog(const MessageQuestion& question);

}  // namespace quillmar::platform::gtk
