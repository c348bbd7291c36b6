/*
 * Runs a function on a new thread with a chosen stack size and waits for it to finish, and names
 * the calling thread, adding a Windows thread description where the system has that call.
 */
#include <bit>
#include <string>

#include "base/fatal.h"
#include "platform/thread.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

DWORD WINAPI run_body(void* raw) {
  (*static_cast<std::function<void()>*>(raw))();
  return 0;
}

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows 10 1607 added thread descriptions; older systems go without.
SetThreadDescriptionFunction find_set_thread_description() {
  // Looked up at run time, so the program still starts on systems whose kernel32 lacks the call.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC found = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
  return found ? std::bit_cast<SetThreadDescriptionFunction>(found) : nullptr;
}

}  // namespace

// The thread receives the address of this frame's body; the wait without limit keeps body alive
// for as long as the thread calls through that pointer.
Result<void> run_on_own_thread(std::size_t stack_bytes, std::function<void()> body) {
  // The size reserves address space for the stack; pages are committed as it grows.
  win32::UniqueHandle thread{CreateThread(nullptr, stack_bytes, run_body, &body,
                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)};
  if (!thread) return fail(ErrorKind::io, win32::system_error_text(GetLastError()));
  WaitForSingleObject(thread.get(), INFINITE);
  return {};
}

void name_current_thread(std::string_view name) {
  base::set_thread_name(name);
  if (auto set_description = find_set_thread_description()) {
    set_description(GetCurrentThread(), win32::to_utf16(name).c_str());
  }
}

}  // namespace quillmar::platform
