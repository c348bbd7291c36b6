// Stands in for an update installer: writes the command line it was started with (UTF-8, as
// Windows handed it over) to the file named by QUILLMAR_E2E_INSTALLER_RECORD, whole or not at all.
#include <windows.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace

int main() {
  wchar_t record[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"QUILLMAR_E2E_INSTALLER_RECORD", record, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  std::wstring part = std::wstring(record) + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  std::string line = utf8(GetCommandLineW()) + "\n";
  DWORD written = 0;
  bool ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
            written == line.size();
  ok = CloseHandle(file) && ok;
  if (!ok || !MoveFileExW(part.c_str(), record, MOVEFILE_REPLACE_EXISTING)) return 4;
  return 0;
}
