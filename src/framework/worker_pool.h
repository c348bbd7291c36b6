#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace quillmar::framework {

// Threads for asynchronous commands and background tasks. Destroying the pool stops handing out
// work: tasks not yet started are dropped, idle workers are joined, and a worker still running a
// task (one waiting on the network, say) is let go to end on its own, holding the queue it shares
// with the pool. Joining the idle ones matters on Windows: a thread that ends while the process
// runs its exit handlers can deadlock the runtime's thread-key clean-up.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Drops the tasks not yet started (a responder among them answers as it is dropped).
  ~WorkerPool();

  // A task may own what cannot be copied, such as a command's responder.
  void spawn(std::move_only_function<void()> task);
  // Workers waiting for a task at this moment.
  unsigned idle_workers() const;

  struct Queue;

 private:
  std::shared_ptr<Queue> queue_;
  std::vector<std::thread> threads_;
};

}  // namespace quillmar::framework
