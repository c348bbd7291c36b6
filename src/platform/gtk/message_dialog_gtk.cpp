/*
 * Builds GTK message dialogs from a MessageQuestion and lets a caller wait for the user's answer.
 * ask_and_wait passes a copy of the question to start_and_wait, whose task shows the dialog
 * through show. show moves the promise to the heap and hands it to the response handler, which
 * sets true for OK or Yes and false for any other response, then frees the promise and destroys
 * the dialog. When the question names its own labels, the dialog is made without stock buttons and
 * the labelled ones are added instead.
 */
#include "platform/gtk/message_dialog_gtk.h"

#include <future>

namespace quillmar::platform {
namespace {

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

const char* icon_name(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return "dialog-warning";
    case MessageKind::error:
      return "dialog-error";
    case MessageKind::info:
      break;
  }
  return "dialog-information";
}

// GTK 3 message dialogs no longer draw an icon of their own: put the theme's image in front of
// the text, where the dialog's layout keeps a place for it.
void add_kind_image(GtkMessageDialog* dialog, MessageKind kind) {
  // The parent of the message area is the box that lays the text beside an image; if it is not a
  // box, the dialog stays without an image.
  GtkWidget* row = gtk_widget_get_parent(gtk_message_dialog_get_message_area(dialog));
  if (!GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(icon_name(kind), GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_halign(image, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  // Packing appends the image, so it is then moved to position 0 to stand before the text.
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
}

bool has_custom_labels(const MessageQuestion& question) {
  return !question.accept_label.empty() || !question.reject_label.empty();
}

GtkButtonsType buttons_type(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::ok_cancel:
      return GTK_BUTTONS_OK_CANCEL;
    case MessageButtons::yes_no:
      return GTK_BUTTONS_YES_NO;
    case MessageButtons::ok:
      break;
  }
  return GTK_BUTTONS_OK;
}

void add_labelled_buttons(GtkDialog* dialog, const MessageQuestion& question) {
  bool yes_no = question.buttons == MessageButtons::yes_no;
  // A plain OK dialog gets no reject button, and reject is added before accept, so accept comes
  // last among the buttons.
  if (question.buttons != MessageButtons::ok) {
    auto label = !question.reject_label.empty() ? question.reject_label
                                                : std::string{yes_no ? "_No" : "_Cancel"};
    gtk_dialog_add_button(dialog, label.c_str(), yes_no ? GTK_RESPONSE_NO : GTK_RESPONSE_CANCEL);
  }
  auto label =
      !question.accept_label.empty() ? question.accept_label : std::string{yes_no ? "_Yes" : "_OK"};
  gtk_dialog_add_button(dialog, label.c_str(), yes_no ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
}

void on_response(GtkDialog* dialog, gint response, gpointer raw) {
  auto* answer = static_cast<std::promise<bool>*>(raw);
  // Closing the window instead of pressing a button gives a response other than OK or Yes, so the
  // answer is false.
  answer->set_value(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  delete answer;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Runs on the main thread; returns at once, the answer arrives through the promise.
void show(const MessageQuestion& question, std::promise<bool> answer) {
  GtkWidget* dialog = gtk::make_message_dialog(question);
  if (dialog == nullptr) {
    answer.set_value(false);
    return;
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                   new std::promise<bool>(std::move(answer)));
  gtk_widget_show(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

GtkWidget* gtk::make_message_dialog(const MessageQuestion& question) {
  bool custom = has_custom_labels(question);
  // The message goes through "%s", so any percent sign in it is printed as text rather than read
  // as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(
      nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(question.kind),
      custom ? GTK_BUTTONS_NONE : buttons_type(question.buttons), "%s", question.message.c_str());
  if (dialog == nullptr) return nullptr;
  add_kind_image(GTK_MESSAGE_DIALOG(dialog), question.kind);
  if (custom) add_labelled_buttons(GTK_DIALOG(dialog), question);
  gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // Enter picks the accepting answer: Yes for a yes_no question and OK for every other button set.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), question.buttons == MessageButtons::yes_no
                                                          ? GTK_RESPONSE_YES
                                                          : GTK_RESPONSE_OK);
  return dialog;
}

Result<bool> ask_and_wait(MainThreadQueue& main_thread, const MessageQuestion& question) {
  return start_and_wait<bool>(
      main_thread, [question](std::promise<bool> answer) { show(question, std::move(answer)); });
}

}  // namespace quillmar::platform
