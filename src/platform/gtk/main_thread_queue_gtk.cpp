/*
 * Queues tasks from any thread and runs them on the GLib main loop, one task per idle callback, in
 * the order they were posted. Each post adds an idle source that holds a heap shared_ptr to the
 * queue, so the queue lives until its pending callbacks are done; release frees that pointer when
 * GLib removes the source. After close, posts are refused and queued tasks are discarded, so idle
 * sources still pending find the deque empty and do nothing.
 */
#include <glib.h>

#include <deque>
#include <mutex>

#include "platform/main_thread_queue.h"

namespace quillmar::platform {
namespace {

class GtkMainThreadQueue final : public MainThreadQueue,
                                 public std::enable_shared_from_this<GtkMainThreadQueue> {
 public:
  bool post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      tasks_.push_back(std::move(task));
    }
    // The idle source keeps the queue alive until it has run on the main thread.
    auto* keep = new std::shared_ptr<GtkMainThreadQueue>(shared_from_this());
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkMainThreadQueue::drain_one, keep, &release);
    return true;
  }

  void close() override {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      // The discarded tasks are destroyed when dropped leaves scope, after the lock has been
      // released.
      dropped.swap(tasks_);
    }
  }

 private:
  static gboolean drain_one(gpointer raw) {
    auto& self = **static_cast<std::shared_ptr<GtkMainThreadQueue>*>(raw);
    std::function<void()> task;
    {
      std::lock_guard lock(self.mutex_);
      if (self.tasks_.empty()) return G_SOURCE_REMOVE;
      task = std::move(self.tasks_.front());
      self.tasks_.pop_front();
    }
    task();
    return G_SOURCE_REMOVE;
  }

  static void release(gpointer raw) {
    delete static_cast<std::shared_ptr<GtkMainThreadQueue>*>(raw);
  }

  std::mutex mutex_;
  bool closed_ = false;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace

std::shared_ptr<MainThreadQueue> make_main_thread_queue() {
  return std::make_shared<GtkMainThreadQueue>();
}

}  // namespace quillmar::platform
