#pragma once

#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace quillmar::platform::win32 {

// Shows a native dialog on a thread of its own and hands the answer over from a second, waiting
// thread, so the thread that starts it (the main thread) returns to its event loop at once.
// `show` runs on the dialog thread and returns what the dialog gave; `interpret` runs on the
// waiter and turns that into the answer. When a thread cannot be started the dialog counts as
// not shown and `interpret` gets `not_shown`.
template <class Shown, class Answer, class Show, class Interpret>
void show_on_dialog_thread(std::promise<Answer> answer, Show show, Interpret interpret,
                           Shown not_shown) {
  auto shown = std::make_shared<std::promise<Shown>>();
  std::future<Shown> result = shown->get_future();
  auto handed_over = std::make_shared<std::promise<Answer>>(std::move(answer));
  try {
    std::thread([result = std::move(result), handed_over, interpret]() mutable {
      handed_over->set_value(interpret(result.get()));
    }).detach();
  } catch (const std::system_error&) {
    handed_over->set_value(interpret(std::move(not_shown)));
    return;
  }
  try {
    std::thread([shown, show = std::move(show)]() mutable { shown->set_value(show()); }).detach();
  } catch (const std::system_error&) {
    shown->set_value(std::move(not_shown));
  }
}

}  // namespace quillmar::platform::win32
