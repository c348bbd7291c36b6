/*
 * Turns failed Windows file calls into FileError values carrying a portable FileErrorCode and the
 * system's sentence for a Win32 error. Win32 errors are sorted by code_of; NTSTATUS values from
 * native calls are mapped by hand to a Win32 error, or else through RtlNtStatusToDosError, and
 * then take the same path through error_of. file_error goes the other way, picking a Win32 error
 * for a code so that its text reads as the system words it.
 */
#include "platform/win32/file_errors.h"

#include "platform/win32/system_error_text.h"

namespace quillmar::platform {
namespace win32 {
namespace {

// Not in every header set.
constexpr DWORD kDirectoryNotSupported = 336;
// Statuses the native calls report for these conditions; status_error maps each to the Win32 error
// whose code and text fit it.
constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr NTSTATUS kDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003A);

// Any error outside these cases, access denied included, comes out as other.
FileErrorCode code_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return FileErrorCode::not_found;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FileErrorCode::already_exists;
    case ERROR_DIRECTORY:
      return FileErrorCode::not_a_directory;
    case ERROR_DIR_NOT_EMPTY:
      return FileErrorCode::not_empty;
    case ERROR_CANT_RESOLVE_FILENAME:
      return FileErrorCode::symbolic_link;
    default:
      return FileErrorCode::other;
  }
}

}  // namespace

FileError error_of(DWORD error) {
  return FileError{code_of(error), system_sentence(error)};
}

// Reads the thread's last error, so it must run right after the failing call, before another call
// can change it.
std::unexpected<FileError> last_error() {
  return std::unexpected(error_of(GetLastError()));
}

std::unexpected<FileError> status_error(NTSTATUS status) {
  switch (status) {
    // No Win32 error here gives is_a_directory, so the code is set directly and only the text
    // comes from kDirectoryNotSupported.
    case kFileIsADirectory:
      return std::unexpected(
          FileError{FileErrorCode::is_a_directory, system_sentence(kDirectoryNotSupported)});
    case kNotADirectory:
      return std::unexpected(error_of(ERROR_DIRECTORY));
    case kDirectoryNotEmpty:
      return std::unexpected(error_of(ERROR_DIR_NOT_EMPTY));
    case kNameCollision:
      return std::unexpected(error_of(ERROR_FILE_EXISTS));
    case kNameNotFound:
      return std::unexpected(error_of(ERROR_FILE_NOT_FOUND));
    case kPathNotFound:
      return std::unexpected(error_of(ERROR_PATH_NOT_FOUND));
    default:
      // Any other status is first translated to its Win32 error, so it gets code_of's mapping and
      // the matching system text.
      return std::unexpected(error_of(RtlNtStatusToDosError(status)));
  }
}

}  // namespace win32

// Builds the error a portable code stands for, for callers that detect the condition themselves
// rather than get it from a failed call.
FileError file_error(FileErrorCode code) {
  switch (code) {
    case FileErrorCode::not_found:
      return win32::error_of(ERROR_FILE_NOT_FOUND);
    case FileErrorCode::already_exists:
      return win32::error_of(ERROR_FILE_EXISTS);
    case FileErrorCode::not_a_directory:
      return win32::error_of(ERROR_DIRECTORY);
    case FileErrorCode::is_a_directory:
      return FileError{code, win32::system_sentence(win32::kDirectoryNotSupported)};
    case FileErrorCode::not_empty:
      return win32::error_of(ERROR_DIR_NOT_EMPTY);
    case FileErrorCode::symbolic_link:
      return win32::error_of(ERROR_CANT_RESOLVE_FILENAME);
    case FileErrorCode::refused:
      return win32::error_of(ERROR_ACCESS_DENIED);
    case FileErrorCode::other:
      break;
  }
  // other, and any value outside the listed enumerators, keeps its code and gets the text of a
  // general failure.
  return FileError{code, win32::system_sentence(ERROR_GEN_FAILURE)};
}

}  // namespace quillmar::platform
