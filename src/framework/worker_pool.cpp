#include "framework/worker_pool.h"

#include <exception>

#include "base/fatal.h"

namespace quillmar::framework {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    std::thread([this, i] {
      base::set_thread_name("worker-" + std::to_string(i));
      work();
    }).detach();
  }
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // A task that stops fatally has printed its report; the worker goes on with the next one.
    try {
      task();
    } catch (const base::FatalStop&) {
    }
  }
}

}  // namespace quillmar::framework
