// Base folders of a Windows user: the shell's known folders. Roaming and local application data
// hold the configuration and the data as Windows programs keep them; the application's folders
// are those joined with the application identifier. $EXE and $RESOURCE are the program's own
// folder (an installer puts the resources beside the program). Windows has no per-session
// runtime folder: $RUNTIME is the user's temporary folder, like $TEMP.

#include <system_error>

#include "platform/known_folders.h"
#include "platform/win32/module_path.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

namespace fs = std::filesystem;

const KNOWNFOLDERID* known_folder_id(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::audio:
      return &FOLDERID_Music;
    case KnownFolder::cache:
    case KnownFolder::local_data:
    case KnownFolder::log:
      return &FOLDERID_LocalAppData;
    case KnownFolder::config:
    case KnownFolder::data:
      return &FOLDERID_RoamingAppData;
    case KnownFolder::desktop:
      return &FOLDERID_Desktop;
    case KnownFolder::document:
      return &FOLDERID_Documents;
    case KnownFolder::download:
      return &FOLDERID_Downloads;
    case KnownFolder::font:
      return &FOLDERID_Fonts;
    case KnownFolder::home:
      return &FOLDERID_Profile;
    case KnownFolder::picture:
      return &FOLDERID_Pictures;
    case KnownFolder::public_share:
      return &FOLDERID_Public;
    case KnownFolder::template_:
      return &FOLDERID_Templates;
    case KnownFolder::video:
      return &FOLDERID_Videos;
    default:
      return nullptr;
  }
}

Result<fs::path> shell_folder(KnownFolder folder, const KNOWNFOLDERID& id) {
  win32::CoTaskString path;  // freed even when the call failed
  HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, path.out());
  if (FAILED(result) || path.get() == nullptr) {
    return std::unexpected(
        missing_folder(folder, win32::system_error_text(static_cast<std::uint32_t>(result))));
  }
  return fs::path(path.get());
}

Result<fs::path> temporary_folder(KnownFolder folder) {
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) {
    return std::unexpected(missing_folder(folder, win32::system_error_text(GetLastError())));
  }
  std::wstring path(buffer, length);
  // The call ends the folder with a separator; the other folders here have none.
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return fs::path(path);
}

// Short (8.3) names spelled out. GetTempPathW passes on %TMP% as it is, which holds the user's
// folder as C:\Users\JOHNDO~1 where the user name is long, and a program started through a
// short path has a short module path; the folders the page and the handles name are long. The
// names stay as they are where the folder is missing.
Result<fs::path> in_long_form(Result<fs::path> folder) {
  if (!folder) return folder;
  const std::wstring& given = folder->native();
  DWORD needed = GetLongPathNameW(given.c_str(), nullptr, 0);
  if (needed == 0) return folder;
  std::wstring spelled(needed, L'\0');
  DWORD length = GetLongPathNameW(given.c_str(), spelled.data(), needed);
  if (length == 0 || length >= needed) return folder;
  spelled.resize(length);
  return fs::path(spelled);
}

}  // namespace

Result<fs::path> KnownFolders::resolve_system(KnownFolder folder) const {
  auto executable_folder = [&]() -> Result<fs::path> {
    fs::path program = identity_.executable;
    if (program.empty()) program = win32::running_program_path();
    if (program.empty())
      return std::unexpected(missing_folder(folder, "the program's own path is unknown"));
    return program.parent_path();
  };

  switch (folder) {
    case KnownFolder::executable:
    case KnownFolder::resource:
      return in_long_form(executable_folder());
    case KnownFolder::temp:
    case KnownFolder::runtime:
      return in_long_form(temporary_folder(folder));
    default:
      break;
  }
  if (const KNOWNFOLDERID* id = known_folder_id(folder)) {
    return in_long_form(shell_folder(folder, *id));
  }
  return std::unexpected(missing_folder(folder, "unknown folder"));
}

}  // namespace quillmar::platform
