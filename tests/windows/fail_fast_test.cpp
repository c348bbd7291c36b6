/*
 * Checks that an allocation too large to satisfy ends a program at once through fail-fast.
 * run_capturing_errors starts the program with its standard output and error both sent into one
 * pipe. It reads until the pipe reports end of input, then waits for the child and returns the
 * text and exit code in a Finished for the test to compare.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/owned_handles.h"

namespace {

struct Finished {
  DWORD exit_code = 0;
  std::string standard_error;
};

// Runs `program` with its standard error in a pipe, to its end.
Finished run_capturing_errors(const char* program) {
  // The pipe handles are made inheritable so that the child can receive the write end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  quillmar::platform::win32::UniqueHandle reader{read_end};
  // Only the write end should reach the child, so the read end is made non-inheritable again.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = write_end;
  startup.hStdOutput = write_end;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::string line = std::string("\"") + program + "\"";
  PROCESS_INFORMATION started{};
  BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                           nullptr, nullptr, &startup, &started);
  // The parent's copy of the write end is closed so that ReadFile sees end of input once the child
  // exits. Otherwise the loop below would block forever.
  CloseHandle(write_end);
  EXPECT_TRUE(ok) << "could not start " << program;
  Finished finished;
  if (!ok) return finished;
  quillmar::platform::win32::UniqueHandle process{started.hProcess};
  quillmar::platform::win32::UniqueHandle thread{started.hThread};
  char buffer[512];
  DWORD count = 0;
  // Draining the pipe before waiting keeps the child from stalling on a full pipe.
  while (ReadFile(read_end, buffer, sizeof buffer, &count, nullptr) && count != 0) {
    finished.standard_error.append(buffer, count);
  }
  EXPECT_EQ(WaitForSingleObject(process.get(), 60'000), WAIT_OBJECT_0);
  GetExitCodeProcess(process.get(), &finished.exit_code);
  return finished;
}

TEST(FailFastTest, ExhaustedMemoryIsReportedAndEndsTheProcessAtOnce) {
  Finished finished = run_capturing_errors(QUILLMAR_EXHAUST_MEMORY);
  EXPECT_EQ(finished.standard_error, "memory allocation of 4611686018427387904 bytes failed\n");
  // STATUS_STACK_BUFFER_OVERRUN is how the system reports every fail-fast end.
  EXPECT_EQ(finished.exit_code, 0xC0000409u);
}

}  // namespace
