// Asks the update question as the self-update task does, from a worker thread, while the main
// thread serves a queue as the event loop would; prints "consent" or "no consent".
#include <fcntl.h>
#include <io.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/message_dialog.h"

namespace {

using quillmar::platform::MainThreadQueue;

class ServedQueue final : public MainThreadQueue {
 public:
  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    ready_.notify_one();
    return true;
  }
  void close() override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_one();
  }
  // Runs posted tasks on the calling thread until closed.
  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      ready_.wait(lock, [&] { return closed_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  bool closed_ = false;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in "\n" alone
  ServedQueue queue;
  quillmar::platform::MessageQuestion question;
  question.title = "更新提示";
  question.message = "检测到新版本需要立即更新？";
  question.kind = quillmar::platform::MessageKind::info;
  question.buttons = quillmar::platform::MessageButtons::ok;
  int status = 1;
  std::thread worker([&] {
    auto answer = quillmar::platform::ask_and_wait(queue, question);
    if (answer) {
      std::fputs(*answer ? "consent\n" : "no consent\n", stdout);
      std::fflush(stdout);
      status = 0;
    }
    queue.close();
  });
  queue.serve();
  worker.join();
  return status;
}
