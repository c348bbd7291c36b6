#include "framework/worker_pool.h"

#include <algorithm>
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
  std::deque<std::move_only_function<void()>> tasks;
  std::vector<bool> busy;
  bool stopped = false;
};

namespace {

// The next task for worker `index`, which counts as busy until it asks again; nullopt once the
// pool is gone.
std::optional<std::move_only_function<void()>> next_task(WorkerPool::Queue& queue, unsigned index) {
  std::unique_lock lock(queue.mutex);
  queue.busy[index] = false;
  queue.ready.wait(lock, [&] { return queue.stopped || !queue.tasks.empty(); });
  if (queue.stopped) return std::nullopt;
  auto task = std::move(queue.tasks.front());
  queue.tasks.pop_front();
  queue.busy[index] = true;
  return task;
}

void work(const std::shared_ptr<WorkerPool::Queue>& queue, unsigned index) {
  while (auto task = next_task(*queue, index)) {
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
  queue_->busy.assign(threads, false);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([queue = queue_, i] {
      platform::name_current_thread("worker-" + std::to_string(i));
      work(queue, i);
    });
  }
}

WorkerPool::~WorkerPool() {
  std::deque<std::move_only_function<void()>> unstarted;
  std::vector<bool> busy;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopped = true;
    unstarted.swap(queue_->tasks);
    busy = queue_->busy;
  }
  queue_->ready.notify_all();
  // An idle worker sees `stopped` at its next look and ends at once. The last handle to the
  // application may be dropped by a task, so a worker never joins itself.
  for (std::size_t i = 0; i < threads_.size(); ++i) {
    if (busy[i] || threads_[i].get_id() == std::this_thread::get_id()) {
      threads_[i].detach();
    } else {
      threads_[i].join();
    }
  }
}

unsigned WorkerPool::idle_workers() const {
  std::lock_guard lock(queue_->mutex);
  return static_cast<unsigned>(std::count(queue_->busy.begin(), queue_->busy.end(), false));
}

void WorkerPool::spawn(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

}  // namespace quillmar::framework
