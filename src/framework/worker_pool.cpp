#include "framework/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "base/fatal.h"
#include "platform/thread.h"

namespace quillmar::framework {

struct WorkerPool::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;
  bool stopped = false;
};

namespace {

// The next task; nullopt once the pool is gone.
std::optional<std::function<void()>> next_task(WorkerPool::Queue& queue) {
  std::unique_lock lock(queue.mutex);
  queue.ready.wait(lock, [&] { return queue.stopped || !queue.tasks.empty(); });
  if (queue.stopped) return std::nullopt;
  auto task = std::move(queue.tasks.front());
  queue.tasks.pop_front();
  return task;
}

void work(const std::shared_ptr<WorkerPool::Queue>& queue) {
  while (auto task = next_task(*queue)) {
    // A task that stops fatally has printed its report; one that throws gets one. Either way the
    // task ends, a responder it held answers as it is dropped, and the worker goes on.
    try {
      (*task)();
    } catch (const base::FatalStop&) {
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      base::print_fatal_report(error.what());
    } catch (...) {
      base::print_fatal_report("unknown exception");
    }
  }
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads) : queue_(std::make_shared<Queue>()) {
  for (unsigned i = 0; i < threads; ++i) {
    std::thread([queue = queue_, i] {
      platform::name_current_thread("worker-" + std::to_string(i));
      work(queue);
    }).detach();
  }
}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> unstarted;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopped = true;
    unstarted.swap(queue_->tasks);
  }
  queue_->ready.notify_all();
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

}  // namespace quillmar::framework
