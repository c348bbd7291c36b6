/*
 * Forwards handle operations to the shared ApplicationCore: state lookups, main-thread and worker
 * scheduling, window lookup and exit. Windows are found by a linear scan of the core's list. Exit
 * first asks the event loop to end with the code, and ends the process through finish_exit only
 * when there is no loop or the loop declines.
 */
#include "framework/application_handle.h"

#include <algorithm>

#include "framework/application_core.h"

namespace quillmar::framework {

StateStore& ApplicationHandle::states() const {
  return core_->states();
}

const context::ApplicationContext& ApplicationHandle::context() const {
  return core_->context();
}

const PluginSet& ApplicationHandle::plugins() const {
  return core_->plugins();
}

void ApplicationHandle::run_on_main_thread(std::function<void()> task) const {
  auto* loop = core_->loop();
  // With no loop attached yet, or when already on the main thread, the task runs synchronously in
  // the caller.
  if (!loop || loop->is_main_thread()) {
    task();
    return;
  }
  loop->post(std::move(task));
}

void ApplicationHandle::spawn(std::move_only_function<void()> task) const {
  core_->workers().spawn(std::move(task));
}

platform::Window* ApplicationHandle::window(std::string_view label) const {
  for (auto& window : core_->windows()) {
    // Returns the first match, so a later window with a duplicate label is never found.
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

platform::Window* ApplicationHandle::window_of_webview(std::string_view webview_label) const {
  for (auto& window : core_->windows()) {
    if (window->webview_label() == webview_label) return window.get();
  }
  return nullptr;
}

std::vector<platform::Window*> ApplicationHandle::windows() const {
  std::vector<platform::Window*> list;
  for (auto& window : core_->windows()) list.push_back(window.get());
  return list;
}

void ApplicationHandle::cleanup_before_exit() const {
  // The core's clean-up takes a non-const reference, so a local copy of this handle is passed.
  ApplicationHandle self = *this;
  core_->cleanup_before_exit(self);
}

void ApplicationHandle::exit(int code) const {
  auto* loop = core_->loop();
  // When the loop accepts the request, this call returns and leaves the exit to the loop.
  if (loop && loop->request_exit(code)) return;
  ApplicationHandle self = *this;
  finish_exit(self, code);
}

void ApplicationHandle::restart() const {
  exit(kRestartExitCode);
}

}  // namespace quillmar::framework
