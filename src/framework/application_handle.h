#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "base/fatal.h"
#include "framework/state_store.h"

namespace quillmar::context {
struct ApplicationContext;
}
namespace quillmar::platform {
class Window;
}

namespace quillmar::framework {

class ApplicationCore;
class PluginSet;

// The exit code that asks the framework to start the program again.
inline constexpr int kRestartExitCode = 2147483647;

// A cheap, reference-counted handle to the running application; copies share it.
class ApplicationHandle {
 public:
  explicit ApplicationHandle(std::shared_ptr<ApplicationCore> core) : core_(std::move(core)) {}

  // Adds managed state; false when a value of this type is already there.
  template <class T>
  bool manage(T value) const {
    return states().manage(std::make_shared<T>(std::move(value)));
  }
  template <class T>
  bool manage(std::shared_ptr<T> value) const {
    return states().manage(std::move(value));
  }
  // The managed value of type T; a fatal stop when there is none.
  template <class T>
  T& state() const {
    auto value = states().find<T>();
    if (!value) {
      base::fatal_stop(std::string{"state() called before manage() for "} + typeid(T).name());
    }
    return *value;
  }
  template <class T>
  std::shared_ptr<T> try_state() const {
    return states().find<T>();
  }

  const context::ApplicationContext& context() const;
  const PluginSet& plugins() const;

  // Runs `task` on the main thread (at once when already there).
  void run_on_main_thread(std::function<void()> task) const;
  // Runs `task` on the worker pool, made on first use.
  void spawn(std::move_only_function<void()> task) const;

  // Main thread only; null when no window of that label exists.
  platform::Window* window(std::string_view label) const;
  platform::Window* window_of_webview(std::string_view webview_label) const;
  std::vector<platform::Window*> windows() const;

  // The plugins' exit handlers; they run once per process whoever asks first.
  void cleanup_before_exit() const;
  // Ends the application with `code` after the clean-up before exit.
  void exit(int code) const;
  // Ends the application and starts the program again with the same arguments.
  void restart() const;

  ApplicationCore& core() const { return *core_; }

 private:
  StateStore& states() const;

  std::shared_ptr<ApplicationCore> core_;
};

}  // namespace quillmar::framework
