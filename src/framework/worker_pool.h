#pragma once

#include <functional>
#include <memory>

namespace quillmar::framework {

// Threads for asynchronous commands and background tasks. Workers are never joined: the process
// ends with the application, and a task may still be waiting on the network then. Each worker
// holds the queue it shares with the pool, so destroying the pool only stops handing out work:
// a running task ends on its own and its worker then stops.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Drops the tasks not yet started (a responder among them answers as it is dropped).
  ~WorkerPool();

  void spawn(std::function<void()> task);

  struct Queue;

 private:
  std::shared_ptr<Queue> queue_;
};

}  // namespace quillmar::framework
