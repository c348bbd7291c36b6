// Message questions as task dialogs: no owner window, so the main window stays usable.
#include <vector>

#include "platform/message_dialog.h"
#include "platform/win32/dialog_threads.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

// info, and any value outside the switch, gets the information icon.
PCWSTR icon_of(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return TD_WARNING_ICON;
    case MessageKind::error:
      return TD_ERROR_ICON;
    case MessageKind::info:
      break;
  }
  return TD_INFORMATION_ICON;
}

// ok, and any value outside the switch, shows a single OK button.
TASKDIALOG_COMMON_BUTTON_FLAGS common_buttons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::ok_cancel:
      return TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    case MessageButtons::yes_no:
      return TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    case MessageButtons::ok:
      break;
  }
  return TDCBF_OK_BUTTON;
}

// Owns the converted label texts; the button entries point into them, so they must stay alive
// until the dialog closes.
struct Labels {
  std::wstring accept;
  std::wstring reject;
};

// Custom labels replace the common buttons by buttons of our own with the same identifiers.
std::vector<TASKDIALOG_BUTTON> labelled_buttons(MessageButtons buttons, const Labels& labels) {
  bool yes_no = buttons == MessageButtons::yes_no;
  std::vector<TASKDIALOG_BUTTON> result;
  // An empty label falls back to the default text for that button; the "&" marks its access key.
  result.push_back({yes_no ? IDYES : IDOK,
                    labels.accept.empty() ? (yes_no ? L"&Yes" : L"OK") : labels.accept.c_str()});
  // Every kind but ok also gets a reject button.
  if (buttons != MessageButtons::ok) {
    result.push_back({yes_no ? IDNO : IDCANCEL, labels.reject.empty()
                                                    ? (yes_no ? L"&No" : L"Cancel")
                                                    : labels.reject.c_str()});
  }
  return result;
}

// Runs on the dialog thread; the pressed button, or 0 when the dialog could not be shown.
int show_task_dialog(const MessageQuestion& question) {
  std::wstring title = win32::to_utf16(question.title);
  std::wstring content = win32::to_utf16(question.message);
  Labels labels{win32::to_utf16(question.accept_label), win32::to_utf16(question.reject_label)};
  // Setting either label switches both buttons to custom ones; the unset one keeps its default
  // text.
  bool custom = !question.accept_label.empty() || !question.reject_label.empty();
  std::vector<TASKDIALOG_BUTTON> buttons;
  if (custom) buttons = labelled_buttons(question.buttons, labels);

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  // TDF_ALLOW_DIALOG_CANCELLATION lets Escape or the close box dismiss the dialog, which reports
  // IDCANCEL and so answers false.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
  // Common buttons are turned off when custom ones exist, so the same identifier does not appear
  // twice.
  config.dwCommonButtons = custom ? 0 : common_buttons(question.buttons);
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = icon_of(question.kind);
  config.pszMainInstruction = nullptr;
  config.pszContent = content.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.empty() ? nullptr : buttons.data();
  int pressed = 0;
  // A failure returns 0, which the answer mapping treats like a rejection.
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return 0;
  return pressed;
}

}  // namespace

Result<bool> ask_and_wait(MainThreadQueue& main_thread, const MessageQuestion& question) {
  return start_and_wait<bool>(main_thread, [question](std::promise<bool> answer) {
    // The question is captured by value in both lambdas, so the dialog thread holds its own copy.
    // Only OK or Yes answers true.
    win32::show_on_dialog_thread(
        std::move(answer), [question] { return show_task_dialog(question); },
        [](int pressed) { return pressed == IDOK || pressed == IDYES; }, 0);
  });
}

}  // namespace quillmar::platform
