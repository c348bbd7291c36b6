/*
 * Checks the text progress_line builds and how StandardOutput::print_line behaves with a pipe, a
 * closed descriptor 1 and a device that refuses writes. with_stdout swaps descriptor 1 only for
 * the body's run and then restores it, so later tests see the process's real output.
 */
#include "app/update_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillmar::app {
namespace {

TEST(ProgressLine, CounterAndAnnouncedTotal) {
  struct Case {
    std::uint64_t received;
    std::optional<std::uint64_t> total;
    std::string expected;
  };
  // The total prints as Some(n) when announced and None when absent; the largest 64-bit count
  // prints in full.
  const Case cases[] = {
      {1000, 2500, "已下载 1000 / Some(2500)"},
      {2500, 2500, "已下载 2500 / Some(2500)"},
      {0, 0, "已下载 0 / Some(0)"},
      {1000, std::nullopt, "已下载 1000 / None"},
      {18446744073709551615ull, std::nullopt, "已下载 18446744073709551615 / None"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(progress_line(c.received, c.total), c.expected);
  }
}

// Runs `body` with file descriptor 1 replaced by `replacement` (or closed when it is -1).
template <class Body>
void with_stdout(int replacement, Body body) {
  // The duplicate keeps the real output reachable while descriptor 1 is replaced, and is closed
  // once it has been copied back.
  int saved = ::dup(STDOUT_FILENO);
  if (replacement >= 0) {
    ::dup2(replacement, STDOUT_FILENO);
  } else {
    ::close(STDOUT_FILENO);
  }
  body();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
}

TEST(StandardOutput, WritesUtf8LineWithSingleLineFeed) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  with_stdout(pipe_ends[1], [] { EXPECT_TRUE(StandardOutput{}.print_line("下载完成")); });
  ::close(pipe_ends[1]);
  // By now descriptor 1 is restored and the write end closed, so the pipe holds only what
  // print_line wrote and one read of up to 64 bytes takes it all.
  char buffer[64];
  auto size = ::read(pipe_ends[0], buffer, sizeof buffer);
  ::close(pipe_ends[0]);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(size)), "下载完成\n");
}

TEST(StandardOutput, NoStandardOutputDropsTheLine) {
  // With descriptor 1 closed, the line is dropped and the call still reports success.
  with_stdout(-1, [] { EXPECT_TRUE(StandardOutput{}.print_line("用户选择稍后更新")); });
}

TEST(StandardOutput, FailingAttachedOutputIsAnError) {
  // Writes to /dev/full fail, so print_line must return an io error whose message mentions stdout.
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Result<void> result;
  with_stdout(full, [&] { result = StandardOutput{}.print_line("下载完成"); });
  ::close(full);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::io);
  EXPECT_NE(result.error().message().find("failed printing to stdout"), std::string::npos);
}

}  // namespace
}  // namespace quillmar::app
