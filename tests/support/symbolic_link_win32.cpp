// std::filesystem of mingw makes no links: the system call makes them.
#include <windows.h>

#include "support/symbolic_link.h"

namespace quillmar::testing {

bool make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  constexpr DWORD kUnprivileged = 0x2;  // developer mode; not in every header set
  DWORD flags = kUnprivileged;
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  }
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) return false;
  // Success is not proof: look for the link itself.
  DWORD made = GetFileAttributesW(link.c_str());
  return made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quillmar::testing
