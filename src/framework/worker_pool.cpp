#include "framework/worker_pool.h"

#include <exception>
#include <new>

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
    // A task that stops fatally has printed its report; one that throws gets one. Either way the
    // task ends, a responder it held answers as it is dropped, and the worker goes on.
    try {
      task();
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

}  // namespace quillmar::framework
