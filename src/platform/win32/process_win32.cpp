/*
 * Carries process-level requests to Windows: the program's arguments, turning one argument into
 * plain UTF-8, ending another process by id, and starting a new instance of the running program.
 * Arguments cross into UTF-16 with lone surrogates kept, so what Windows handed over reaches it
 * again unchanged.
 */
#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/module_path.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {

std::vector<std::string> process_arguments() {
  return win32::arguments_of_this_process();
}

// Reads the argument as its surrogate-keeping form and writes it back with to_utf8, so a lone
// surrogate comes out replaced and the result is valid UTF-8 for display.
std::string argument_text(std::string_view argument) {
  return win32::to_utf8(win32::to_utf16_keeping_surrogates(argument));
}

Result<void> end_process(int pid) {
  // Zero and negative ids fail here, before OpenProcess ever sees them.
  if (pid <= 0) return fail(ErrorKind::io, "invalid process id: " + std::to_string(pid));
  win32::UniqueHandle process{OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                                          FALSE, static_cast<DWORD>(pid))};
  if (!process) {
    DWORD error = GetLastError();
    // The id names no process any more: it has ended.
    if (error == ERROR_INVALID_PARAMETER) return {};
    return fail(ErrorKind::io, "cannot end process " + std::to_string(pid) + ": " +
                                   win32::system_error_text(error));
  }
  // The ended process reports exit code 1.
  if (!TerminateProcess(process.get(), 1)) {
    DWORD error = GetLastError();
    DWORD code = 0;
    // Ending a process that is ending already is refused with "access denied".
    if (GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return {};
    return fail(ErrorKind::io, "cannot end process " + std::to_string(pid) + ": " +
                                   win32::system_error_text(error));
  }
  return {};
}

// The executable comes from the running program's path, not from arguments[0]; only arguments[1]
// onward are passed on.
Result<void> start_program_again(const std::vector<std::string>& arguments) {
  std::wstring program = win32::running_program_path();
  if (program.empty()) {
    return fail(ErrorKind::io, "cannot find the program's executable: " +
                                   win32::system_error_text(GetLastError()));
  }
  std::vector<std::wstring> wide{program};
  for (std::size_t i = 1; i < arguments.size(); ++i)
    wide.push_back(win32::to_utf16_keeping_surrogates(arguments[i]));
  std::wstring line = win32::command_line_of(wide);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into its command-line buffer, so it gets the writable data of a local
  // string.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return fail(ErrorKind::io,
                "cannot start the program: " + win32::system_error_text(GetLastError()));
  }
  // Nobody waits for the new instance.
  win32::UniqueHandle process{started.hProcess};
  // Both handles close when this returns; closing them does not end the new process.
  win32::UniqueHandle thread{started.hThread};
  return {};
}

}  // namespace quillmar::platform
