#pragma once

#include <memory>
#include <string>

#include "base/error.h"
#include "platform/main_thread_queue.h"

namespace quillmar::platform {

enum class MessageKind { info, warning, error };
enum class MessageButtons { ok, ok_cancel, yes_no };

// A native message dialog without an owner window, so every other window stays usable.
struct MessageQuestion {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::info;
  MessageButtons buttons = MessageButtons::ok;
  // Labels in place of the standard ones; empty keeps the standard label.
  std::string accept_label;
  std::string reject_label;
};

// Shows the question on the main thread and blocks the calling thread (never the main thread)
// until it closes. True only for OK or Yes; closing it any other way, or a dialog that cannot be
// shown, answers false. Fails at once when the event loop has already ended.
Result<bool> ask_and_wait(MainThreadQueue& main_thread, const MessageQuestion& question);

}  // namespace quillmar::platform
