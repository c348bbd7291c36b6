// The installer launch: the shell starts the file, which may ask for elevation, and nobody waits.
#include "platform/launcher.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

std::string joined(std::span<const std::string> arguments) {
  std::string line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

}  // namespace

Result<void> DetachedLauncher::launch(const std::string& file,
                                      std::span<const std::string> arguments) {
  // The program's own arguments may hold what is not valid Unicode; they go on as they came.
  std::wstring wide_file = win32::to_utf16_keeping_surrogates(file);
  std::wstring parameters = win32::to_utf16_keeping_surrogates(joined(arguments));
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide_file.c_str(), parameters.c_str(), nullptr, SW_SHOW));
  // Values up to 32 are error codes; the documented ones match the system's error codes.
  if (result > 32) return {};
  return fail(ErrorKind::io, "could not start " + file + ": " +
                                 win32::system_error_text(static_cast<std::uint32_t>(result)));
}

}  // namespace quillmar::platform
