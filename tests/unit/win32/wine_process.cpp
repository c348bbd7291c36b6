/*
 * Helpers for tests that start Windows programs under Wine. run_to_end starts a command line with
 * no console window and waits a bounded time for its exit code. host_path rewrites a build-machine
 * path into the drive form seen from inside Wine. wait_for_file polls until a file appears. The
 * three share no state.
 */
#include "unit/win32/wine_process.h"

#include <thread>

#include "platform/win32/owned_handles.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::testing {

std::optional<unsigned long> run_to_end(const std::wstring& command_line,
                                        std::chrono::seconds limit) {
  // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy rather
  // than the const parameter.
  std::wstring line = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started)) {
    return std::nullopt;
  }
  platform::win32::UniqueHandle process{started.hProcess};
  platform::win32::UniqueHandle thread{started.hThread};
  // The default 120 s becomes 120000 ms. A timeout or a failed wait ends the child with code 1, so
  // it never outlives the test.
  auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
  if (WaitForSingleObject(process.get(), static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  return code;
}

std::filesystem::path host_path(const char* path) {
  std::string text = path;
  // "/tmp/x" becomes "Z:/tmp/x", while a path without a leading slash is kept as it is.
  if (text.starts_with('/')) text = "Z:" + text;
  return std::filesystem::path(platform::win32::to_utf16(text));
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::error_code error;
  // The error_code overload makes a failed check count as absent instead of throwing. The file is
  // polled every 50 ms, and a file that already exists returns true at once.
  while (!std::filesystem::exists(path, error)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds{50});
  }
  return true;
}

}  // namespace quillmar::testing
