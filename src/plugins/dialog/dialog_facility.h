#pragma once

#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "platform/file_dialog.h"
#include "platform/main_thread_queue.h"
#include "platform/message_dialog.h"

namespace quillmar::plugins::dialog {

class DialogFacility;

// A message question being put together; shown with blocking_show().
class MessageDialogBuilder {
 public:
  MessageDialogBuilder& title(std::string text) {
    question_.title = std::move(text);
    return *this;
  }
  MessageDialogBuilder& kind(platform::MessageKind kind) {
    question_.kind = kind;
    return *this;
  }
  MessageDialogBuilder& buttons(platform::MessageButtons buttons) {
    question_.buttons = buttons;
    return *this;
  }
  MessageDialogBuilder& labels(std::string accept, std::string reject) {
    question_.accept_label = std::move(accept);
    question_.reject_label = std::move(reject);
    return *this;
  }
  const platform::MessageQuestion& question() const { return question_; }

  // Blocks the calling thread until the dialog closes; never call it on the main thread.
  Result<bool> blocking_show() const;

 private:
  friend class DialogFacility;
  MessageDialogBuilder(std::shared_ptr<platform::MainThreadQueue> main_thread,
                       platform::MessageQuestion question)
      : main_thread_(std::move(main_thread)), question_(std::move(question)) {}

  std::shared_ptr<platform::MainThreadQueue> main_thread_;
  platform::MessageQuestion question_;
};

// The "dialog" plugin's state: native dialogs, shown on the main thread without an owner.
class DialogFacility {
 public:
  DialogFacility(std::string product_name, std::shared_ptr<platform::MainThreadQueue> main_thread)
      : product_name_(std::move(product_name)), main_thread_(std::move(main_thread)) {}

  // A message titled with the product name, information kind, one OK button.
  MessageDialogBuilder message(std::string text) const {
    platform::MessageQuestion question;
    question.title = product_name_;
    question.message = std::move(text);
    return MessageDialogBuilder{main_thread_, std::move(question)};
  }

  // Blocks the calling thread until the user has picked; an empty list when cancelled.
  Result<std::vector<std::string>> pick_files(const platform::FileDialogRequest& request) const {
    return platform::pick_and_wait(*main_thread_, request);
  }

  // Work queued for the main thread is dropped from now on, so waiting callers learn at once.
  void close() const { main_thread_->close(); }

 private:
  std::string product_name_;
  std::shared_ptr<platform::MainThreadQueue> main_thread_;
};

}  // namespace quillmar::plugins::dialog
