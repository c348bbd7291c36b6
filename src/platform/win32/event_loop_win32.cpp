#include "platform/win32/event_loop_win32.h"

#include <ole2.h>
#include <windows.h>

#include <algorithm>

#include "platform/executable_path.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/window_win32.h"

namespace quillmar::platform {

Result<std::unique_ptr<EventLoop>> create_event_loop() {
  // The web engine's objects live in the main thread's single-threaded apartment; OLE on top of
  // it lets the windows take dropped files. The loop ends it.
  HRESULT com = OleInitialize(nullptr);
  if (FAILED(com)) {
    return fail(ErrorKind::event_loop, "COM could not be initialised on the main thread (" +
                                           win32::hresult_text(com) + ")");
  }
  return std::unique_ptr<EventLoop>(std::make_unique<win32::EventLoopWin32>());
}

std::optional<std::filesystem::path> resource_folder() {
  auto exe = current_executable_path();
  if (!exe) return std::nullopt;
  return exe->parent_path();
}

// The web view answers this host itself; the request never reaches a network.
std::string_view bridge_base_address() {
  return "http://quillmar-ipc.localhost/";
}

}  // namespace quillmar::platform

namespace quillmar::platform::win32 {

EventLoopWin32::EventLoopWin32() : main_thread_(std::this_thread::get_id()) {}

// OLE belongs to the thread that initialised it; a loop released elsewhere leaves it alone.
EventLoopWin32::~EventLoopWin32() {
  if (is_main_thread()) OleUninitialize();
}

int EventLoopWin32::run(std::function<void()> on_ready) {
  running_ = true;
  post(std::move(on_ready));
  MSG message{};
  int code = 0;
  for (;;) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      code = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  running_ = false;
  return code;
}

void EventLoopWin32::post(std::function<void()> task) {
  tasks_->post(std::move(task));
}

bool EventLoopWin32::request_exit(int code) {
  if (!running_) return false;
  post([code] { PostQuitMessage(code); });
  return true;
}

// The engine starts through messages; serving them here keeps whatever follows the window's
// creation (the start-up hook) from running before the engine is ready or has failed.
Result<void> EventLoopWin32::wait_for_engine(const WindowWin32& window) {
  MSG message{};
  while (!window.engine_start()) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that run() serves
      return fail(ErrorKind::window, "the event loop ended before the web view of the window `" +
                                         window.label() + "` was ready");
    }
    if (got == -1) {
      return fail(ErrorKind::window, "the messages of the window `" + window.label() +
                                         "` could not be read (" + error_number(GetLastError()) +
                                         ")");
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return *window.engine_start();
}

Result<std::unique_ptr<Window>> EventLoopWin32::create_window(const context::WindowSpec& spec,
                                                              const WindowIcon* icon,
                                                              const WebViewOptions& options) {
  if (std::ranges::find(labels_, spec.label) != labels_.end()) {
    return fail(ErrorKind::window, "a window labelled `" + spec.label + "` already exists");
  }
  auto window = WindowWin32::create(spec, icon, options);
  if (!window) return std::unexpected(window.error());
  if (auto started = wait_for_engine(**window); !started) return std::unexpected(started.error());
  labels_.push_back(spec.label);
  return std::unique_ptr<Window>(std::move(*window));
}

}  // namespace quillmar::platform::win32
