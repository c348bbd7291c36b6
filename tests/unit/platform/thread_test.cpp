#include "platform/thread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

#include "base/fatal.h"
#include "support/result_matchers.h"

namespace quillmar::platform {
namespace {

// Touches every page of a stack buffer larger than the default thread stacks (a few MiB on
// Windows, 8 MiB on Linux), so a thread given the default stack instead of the one asked for
// overflows it.
int use_twelve_mebibytes_of_stack() {
  constexpr std::size_t kBytes = 12 * 1024 * 1024;
  volatile char buffer[kBytes];
  for (std::size_t at = 0; at < kBytes; at += 4096) buffer[at] = 1;
  int pages = 0;
  for (std::size_t at = 0; at < kBytes; at += 4096) pages += buffer[at];
  return pages;
}

TEST(OwnThread, RunsTheBodyOnAnotherThreadWithTheStackAskedForAndWaitsForIt) {
  std::thread::id body_thread;
  bool finished = false;
  auto started = run_on_own_thread(16 * 1024 * 1024, [&] {
    body_thread = std::this_thread::get_id();
    finished = use_twelve_mebibytes_of_stack() == 12 * 256;
  });
  ASSERT_THAT(started, IsOk());
  EXPECT_TRUE(finished);
  EXPECT_NE(body_thread, std::this_thread::get_id());
}

TEST(OwnThread, TheNameGoesIntoFatalReports) {
  auto started = run_on_own_thread(1024 * 1024, [] {
    name_current_thread("context-builder");
    testing::internal::CaptureStderr();
    base::print_fatal_report("stopped");
    EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("thread 'context-builder' "));
  });
  ASSERT_THAT(started, IsOk());
}

}  // namespace
}  // namespace quillmar::platform
