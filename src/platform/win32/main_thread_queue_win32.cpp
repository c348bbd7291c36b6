// The main-thread queue on Windows: a message-only window of the main thread that runs queued
// work when its wake-up message arrives. A window rather than a thread message, because modal
// loops (moving or sizing a window, a dialog) drop thread messages but dispatch window ones.
#include <windows.h>

#include <deque>
#include <mutex>

#include "platform/main_thread_queue.h"

namespace quillmar::platform {
namespace {

constexpr UINT kRunQueued = WM_APP + 1;
constexpr UINT kDestroySelf = WM_APP + 2;
constexpr const wchar_t* kClassName = L"QuillmarMainThreadQueue";

// What the window and the queue share; the window keeps it alive until it is destroyed.
struct QueueState {
  std::mutex mutex;
  bool closed = false;
  bool wake_pending = false;
  std::deque<std::function<void()>> tasks;
};

void run_queued(QueueState& state) {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(state.mutex);
    state.wake_pending = false;
    batch.swap(state.tasks);
  }
  for (auto& task : batch) task();
}

LRESULT CALLBACK queue_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state =
      reinterpret_cast<std::shared_ptr<QueueState>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kRunQueued:
      if (state) run_queued(**state);
      return 0;
    case kDestroySelf:
      DestroyWindow(window);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete state;
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

HWND make_queue_window(std::shared_ptr<QueueState> state) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = queue_window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // fails harmlessly once the class exists
  HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new std::shared_ptr<QueueState>(state)));
  }
  return window;
}

class Win32MainThreadQueue final : public MainThreadQueue {
 public:
  // Must be made on the main thread: the window belongs to the thread that creates it.
  Win32MainThreadQueue() : window_(make_queue_window(state_)) {}

  ~Win32MainThreadQueue() override {
    close();
    // The window may only be destroyed by its own thread.
    if (window_) PostMessageW(window_, kDestroySelf, 0, 0);
  }

  bool post(std::function<void()> task) override {
    bool wake = false;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->closed || !window_) return false;
      state_->tasks.push_back(std::move(task));
      wake = !std::exchange(state_->wake_pending, true);
    }
    // A window that takes no more messages has gone with its thread: nothing queued can run.
    if (wake && !PostMessageW(window_, kRunQueued, 0, 0)) {
      close();
      return false;
    }
    return true;
  }

  void close() override {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    dropped.swap(state_->tasks);
  }

 private:
  std::shared_ptr<QueueState> state_ = std::make_shared<QueueState>();
  HWND window_ = nullptr;
};

}  // namespace

std::shared_ptr<MainThreadQueue> make_main_thread_queue() {
  return std::make_shared<Win32MainThreadQueue>();
}

}  // namespace quillmar::platform
