/*
 * Builds and splits Windows command lines. Quoting follows the rules CommandLineToArgvW uses for
 * splitting. Splitting keeps unpaired surrogates in the UTF-8 form so that the arguments can be
 * passed on unchanged.
 */
#include "platform/win32/command_line.h"

#include "platform/win32/owned_handles.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {

std::wstring quote_argument(const std::wstring& argument) {
  // An empty argument is still quoted, as "", so that it is not lost.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  // Backslashes are literal except before a double quote, where each one needs doubling.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // For a\"b the backslash before the quote is doubled and the quote itself gets one more
      // backslash, giving "a\\\"b".
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring command_line_of(std::span<const std::wstring> arguments) {
  std::wstring line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += quote_argument(argument);
  }
  return line;
}

std::vector<std::string> split_command_line(const std::wstring& command_line) {
  int count = 0;
  // LocalMemory owns the array that CommandLineToArgvW allocated.
  LocalMemory<wchar_t*> split{CommandLineToArgvW(command_line.c_str(), &count)};
  std::vector<std::string> arguments;
  // A command line that cannot be split gives an empty vector.
  if (split.get() == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(to_utf8_keeping_surrogates(split.get()[i]));
  return arguments;
}

std::vector<std::string> arguments_of_this_process() {
  return split_command_line(GetCommandLineW());
}

}  // namespace quillmar::platform::win32
