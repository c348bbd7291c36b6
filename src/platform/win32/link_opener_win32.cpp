// Addresses go to the shell, which hands them to the application registered for their scheme.
#include "platform/link_opener.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {

Result<void> open_in_default_application(const std::string& address) {
  // Some scheme handlers are COM servers; the shell wants an apartment on the calling thread.
  win32::ComApartment apartment;
  std::wstring target = win32::to_utf16(address);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  // The caller is a worker thread that may end right after: finish the hand-over before returning.
  request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  request.lpVerb = L"open";
  request.lpFile = target.c_str();
  request.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&request)) return {};
  return fail(ErrorKind::open,
              "failed to open " + address + ": " + win32::system_error_text(GetLastError()));
}

}  // namespace quillmar::platform
