#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <thread>

#include "app/fatal_exit.h"

namespace quillmar::app {
namespace {

// An allocation that cannot be met ends the process with the one report and the fail-fast
// end, on a thread of its own as on the main one, instead of unwinding into terminate.
TEST(OutOfMemoryTest, AnAllocationThatCannotBeMetEndsWithTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  install_out_of_memory_handler();
  constexpr std::size_t kTooLarge = std::size_t{1} << 62;
  auto allocate_on_a_thread = [] {
    std::thread([] {
      void* memory = ::operator new(kTooLarge);
      std::fprintf(stderr, "allocated at %p\n", memory);
    }).join();
    std::_Exit(0);
  };
  EXPECT_EXIT(allocate_on_a_thread(), ::testing::KilledBySignal(SIGABRT),
              "^memory allocation of 4611686018427387904 bytes failed\n$");
}

}  // namespace
}  // namespace quillmar::app
