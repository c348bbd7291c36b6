/*
 * Shows a GTK native file chooser on the main thread and delivers its answer to a thread waiting
 * on a promise. pick_and_wait queues show, which builds the dialog and hands a heap-held promise
 * to the response handler. on_response fills the promise with the chosen paths, or with none, and
 * frees both the promise and the dialog.
 */
#include <gtk/gtk.h>

#include <future>

#include "platform/file_dialog.h"

namespace quillmar::platform {
namespace {

using Paths = std::vector<std::string>;

GtkFileChooserAction action_of(const FileDialogRequest& request) {
  // Save mode ignores `directory`; open mode picks folders when it is set.
  if (request.mode == FileDialogMode::save) return GTK_FILE_CHOOSER_ACTION_SAVE;
  return request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

void add_filters(GtkFileChooser* chooser, const FileDialogRequest& request) {
  for (const auto& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      // Each extension becomes a pattern, so "png" gives "*.png"; the chooser takes over the
      // filter.
      gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

Paths chosen_paths(GtkFileChooser* chooser) {
  Paths paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item != nullptr; item = item->next) {
    paths.emplace_back(static_cast<char*>(item->data));
    g_free(item->data);
  }
  g_slist_free(files);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer raw) {
  auto* answer = static_cast<std::promise<Paths>*>(raw);
  // Any response but accept, such as cancelling or closing the window, yields an empty list.
  answer->set_value(response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog))
                                                    : Paths{});
  delete answer;
  // Drops the reference that gtk_file_chooser_native_new gave, now that the dialog has answered.
  g_object_unref(dialog);
}

void show(const FileDialogRequest& request, std::promise<Paths> answer) {
  const char* accept = request.mode == FileDialogMode::save ? "_Save" : "_Open";
  // An empty title leaves GTK's own; the null parent leaves the dialog without an owner.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.empty() ? nullptr : request.title.c_str(), nullptr,
                                  action_of(request), accept, "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!request.default_path.empty()) {
    gtk_file_chooser_set_filename(chooser, request.default_path.c_str());
  }
  add_filters(chooser, request);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                   new std::promise<Paths>(std::move(answer)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

Result<Paths> pick_and_wait(MainThreadQueue& main_thread, const FileDialogRequest& request) {
  // The request is captured by value, so the queued task keeps its own copy.
  return start_and_wait<Paths>(
      main_thread, [request](std::promise<Paths> answer) { show(request, std::move(answer)); });
}

}  // namespace quillmar::platform
