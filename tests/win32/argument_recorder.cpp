// Stands in for an installer: writes the command line it was started with, and the arguments
// Windows splits it into, beside itself as "<program>.record" (UTF-8, one per line).
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/command_line.h"
#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

int main() {
  using namespace quillmar::platform::win32;
  std::wstring self = running_program_path();
  if (self.empty()) return 1;
  std::string text = to_utf8(GetCommandLineW()) + "\n";
  for (const auto& argument : arguments_of_this_process()) text += argument + "\n";
  // Written aside and moved into place, so a reader never sees half of it.
  std::wstring partial = self + L".partial";
  {
    std::ofstream out(std::filesystem::path(partial), std::ios::binary);
    out << text;
    if (!out) return 1;
  }
  return MoveFileExW(partial.c_str(), (self + L".record").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0
                                                                                              : 1;
}
