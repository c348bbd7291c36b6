#pragma once

#include <span>
#include <string>
#include <vector>

namespace quillmar::platform::win32 {

// One argument quoted so that CommandLineToArgvW and the C run-time give it back unchanged.
std::wstring quote_argument(const std::wstring& argument);

// The command line for CreateProcessW: every argument quoted, joined by blanks.
std::wstring command_line_of(std::span<const std::wstring> arguments);

// A command line split as the C run-time and CommandLineToArgvW split it, in UTF-8 that keeps an
// unpaired surrogate (to_utf8_keeping_surrogates), so that an argument can be handed on as it is.
std::vector<std::string> split_command_line(const std::wstring& command_line);

// The running process's arguments, its own path first, in the same form.
std::vector<std::string> arguments_of_this_process();

}  // namespace quillmar::platform::win32
