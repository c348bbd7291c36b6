#include "framework/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace quillmar::framework {
namespace {

// Sets its promise when destroyed, run or not.
struct DropSignal {
  explicit DropSignal(std::promise<void>& dropped) : dropped_(dropped) {}
  ~DropSignal() { dropped_.set_value(); }
  std::promise<void>& dropped_;
};

TEST(WorkerPool, ADestroyedPoolLetsTheRunningTaskEndAndDropsTheQueuedOnes) {
  std::promise<void> started;
  std::promise<void> release;
  std::promise<void> finished;
  std::promise<void> queued_dropped;
  std::atomic<bool> queued_ran = false;
  {
    WorkerPool pool(1);
    pool.spawn([&, gate = release.get_future().share()] {
      started.set_value();
      gate.wait();
      finished.set_value();
    });
    auto signal = std::make_shared<DropSignal>(queued_dropped);
    pool.spawn([&, signal] { queued_ran = true; });
    signal.reset();
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  // The pool is gone while its only worker still runs a task.
  EXPECT_EQ(queued_dropped.get_future().wait_for(std::chrono::seconds(0)),
            std::future_status::ready);
  release.set_value();
  EXPECT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(queued_ran);
}

// Set when the thread that touched it has ended.
std::atomic<bool> worker_thread_ended = false;
struct ThreadEndSignal {
  ~ThreadEndSignal() { worker_thread_ended = true; }
};

TEST(WorkerPool, ADestroyedPoolHasEndedItsIdleWorkers) {
  // A worker that threw holds the runtime's per-thread exception state; ending it while the
  // process runs its exit handlers deadlocked the exit on Windows.
  {
    WorkerPool pool(1);
    std::promise<void> done;
    pool.spawn([&] {
      thread_local ThreadEndSignal signal;
      (void)signal;
      try {
        throw std::runtime_error("caught on the worker");
      } catch (const std::runtime_error&) {
      }
      done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    while (pool.idle_workers() != 1) std::this_thread::yield();
  }
  EXPECT_TRUE(worker_thread_ended);
}

}  // namespace
}  // namespace quillmar::framework
