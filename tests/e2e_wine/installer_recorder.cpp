// Stands in for an update installer: writes the command line it was started with (UTF-8, as
// Windows handed it over) to the file named by QUILLMAR_E2E_INSTALLER_RECORD, whole or not at all.
// An unpaired surrogate is written as its own three bytes, so that it shows as it arrived.
#include <windows.h>

#include <string>

#include "platform/win32/utf16.h"

int main() {
  wchar_t record[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"QUILLMAR_E2E_INSTALLER_RECORD", record, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  std::wstring part = std::wstring(record) + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  std::string line =
      quillmar::platform::win32::to_utf8_keeping_surrogates(GetCommandLineW()) + "\n";
  DWORD written = 0;
  bool ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
            written == line.size();
  ok = CloseHandle(file) && ok;
  if (!ok || !MoveFileExW(part.c_str(), record, MOVEFILE_REPLACE_EXISTING)) return 4;
  return 0;
}
