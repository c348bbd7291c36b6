#include "framework/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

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

}  // namespace
}  // namespace quillmar::framework
