// Files and folders on handles. Names are opened relative to an open folder's handle with
// NtCreateFile, the one Windows call that opens below a handle rather than below a path, and
// with FILE_OPEN_REPARSE_POINT, so a link in the last name is opened as itself and then refused.
#include <winternl.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/file_system.h"
#include "platform/win32/file_errors.h"
#include "platform/win32/file_names.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

using win32::error_of;
using win32::last_error;
using win32::status_error;

// Not in every header set.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

HANDLE handle_of(const NativeHandle& handle) {
  return reinterpret_cast<HANDLE>(handle.get());
}

NativeHandle owned(HANDLE handle) {
  return NativeHandle(reinterpret_cast<std::intptr_t>(handle));
}

// One component: no separator, no drive or stream colon, not "..", no longer than NTFS holds
// (the open below narrows its length to 16 bits), nothing that names a device. "." is the folder
// itself, which a relative open names with the empty name.
FileResult<std::wstring> checked_name(std::string_view name) {
  if (name.empty() || name == ".." ||
      name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
    return std::unexpected(FileError{FileErrorCode::other, "invalid file name"});
  }
  if (name == ".") return std::wstring{};
  std::wstring wide = win32::to_utf16(name);
  if (wide.size() > win32::kMaxNameUnits)
    return std::unexpected(error_of(ERROR_FILENAME_EXCED_RANGE));
  if (std::string why = win32::unusable_name(wide); !why.empty()) {
    return std::unexpected(FileError{FileErrorCode::other, "invalid file name: " + why});
  }
  return wide;
}

// A path none of whose components (the drive and a "\\?\" prefix aside) is unusable as a name.
FileResult<void> check_path_components(std::wstring_view path) {
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find_first_of(L"\\/", at);
    if (end == std::wstring_view::npos) end = path.size();
    std::wstring_view component = path.substr(at, end - at);
    bool drive = component.size() == 2 && component[1] == L':';
    bool prefix = at == 2 && component == L"?";
    if (!component.empty() && component != L"." && component != L".." && !drive && !prefix) {
      if (std::string why = win32::unusable_name(component); !why.empty()) {
        return std::unexpected(FileError{FileErrorCode::other, "invalid path: " + why});
      }
    }
    at = end + 1;
  }
  return {};
}

// A whole path in the "\\?\" form, which has no MAX_PATH limit. The system takes that form as
// written, so it first reads the path as it reads any other (separators, "." and "..", trailing
// dots and blanks) with GetFullPathNameW: the result names what the plain path names.
FileResult<std::wstring> long_path_form(const std::wstring& given) {
  DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return last_error();
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
  if (length == 0) return last_error();
  if (length >= needed) return std::unexpected(error_of(ERROR_PATH_NOT_FOUND));
  full.resize(length);
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

struct Relative {
  ACCESS_MASK access;
  ULONG disposition = FILE_OPEN;
  ULONG options = 0;
  ULONG attributes = FILE_ATTRIBUTE_NORMAL;
};

FileResult<win32::UniqueHandle> open_below(const NativeHandle& folder, const std::wstring& name,
                                           const Relative& how) {
  UNICODE_STRING object_name;
  object_name.Buffer = const_cast<wchar_t*>(name.c_str());
  object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, handle_of(folder),
                             nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE opened = nullptr;
  NTSTATUS status = NtCreateFile(
      &opened, how.access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
      how.attributes, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, how.disposition,
      how.options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (status < 0) return status_error(status);
  return win32::UniqueHandle(opened);
}

// Symbolic links and junctions; other reparse points (cloud files, dedup) are ordinary files.
bool is_link_tag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

FileResult<bool> is_link(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return last_error();
  }
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link_tag(info.ReparseTag);
}

std::unexpected<FileError> link_refused() {
  return std::unexpected(error_of(ERROR_CANT_RESOLVE_FILENAME));
}

// The path the system records for `handle`, in the form `flags` choose; long names, each in the
// case the file system holds.
FileResult<std::wstring> final_path(HANDLE handle, DWORD flags) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), flags);
    if (length == 0) return last_error();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// The name an open entry has in its folder. Its normalised path ends with it, whatever alias
// (a short name, another case) opened it.
FileResult<std::wstring> own_name(HANDLE handle) {
  auto path = final_path(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
  if (!path) return std::unexpected(path.error());
  return path->substr(path->find_last_of(L'\\') + 1);
}

// Runs `check` on the entry `opened` when the name it was opened under, `name`, is not its own.
FileResult<void> confirm(HANDLE opened, const std::wstring& name, const NameCheck& check) {
  if (!check || name.empty()) return {};
  auto own = own_name(opened);
  if (!own) return std::unexpected(own.error());
  if (*own == name) return {};
  return check(win32::to_utf8(*own));
}

// Runs `check` on what `name` in `folder` opens now, the entry a rename there would replace.
FileResult<void> confirm_replaced(const NativeHandle& folder, const std::wstring& name,
                                  const NameCheck& check) {
  if (!check) return {};
  auto existing = open_below(folder, name, {FILE_READ_ATTRIBUTES});
  if (!existing) {
    if (existing.error().code == FileErrorCode::not_found) return {};
    return std::unexpected(existing.error());
  }
  return confirm(existing->get(), name, check);
}

// Opens `name` below `folder`, refusing a link.
FileResult<win32::UniqueHandle> open_no_link(const NativeHandle& folder, std::string_view name,
                                             const Relative& how, const NameCheck& check) {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  auto opened = open_below(folder, *checked, how);
  if (!opened) return opened;
  if (auto confirmed = confirm(opened->get(), *checked, check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  auto link = is_link(opened->get());
  if (!link) return std::unexpected(link.error());
  if (*link) return link_refused();
  return opened;
}

std::int64_t milliseconds(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  // 100 ns ticks since 1601-01-01; the epoch is 11644473600 s later.
  return static_cast<std::int64_t>(ticks.QuadPart / 10000) - 11644473600000LL;
}

FileResult<FileStatus> status_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return last_error();
  auto link = is_link(handle);
  if (!link) return std::unexpected(link.error());
  FileStatus status;
  status.kind = *link                                                     ? EntryKind::symbolic_link
                : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::directory
                                                                          : EntryKind::file;
  status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.modified_ms = milliseconds(info.ftLastWriteTime);
  status.accessed_ms = milliseconds(info.ftLastAccessTime);
  status.created_ms = milliseconds(info.ftCreationTime);
  status.readonly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.attributes = info.dwFileAttributes;
  return status;
}

// Marks the opened entry for removal. A read-only file is removed as unlink removes it: the
// attribute is cleared first where the system has no flag that ignores it.
FileResult<void> delete_on_close(HANDLE handle) {
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                 FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix)) return {};
  FILE_DISPOSITION_INFO plain{TRUE};
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain)) return {};
  DWORD error = GetLastError();
  FILE_BASIC_INFO basic{};
  if (error != ERROR_ACCESS_DENIED ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return std::unexpected(error_of(error));
  }
  basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ||
      !SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain)) {
    return last_error();
  }
  return {};
}

std::wstring random_suffix() {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::wstring suffix;
  for (int i = 0; i < 6; ++i) suffix += static_cast<wchar_t>(kAlphabet[pick(source)]);
  return suffix;
}

// A security descriptor that gives the current user, and nobody else, the folder and what is
// made in it.
using OwnerOnly = win32::LocalMemory<void>;

bool make_owner_only(OwnerOnly& security) {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw_token)) return false;
  win32::UniqueHandle token{raw_token};
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return false;
  win32::LocalMemory<wchar_t> sid;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid.out()))
    return false;
  std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid.get() + L")";
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              security.out(), nullptr);
}

}  // namespace

PathRules native_path_rules() {
  return PathRules{
      .ascii_case_insensitive = true, .backslash_separates = true, .folds_every_letter = true};
}

void NativeHandle::reset(std::intptr_t value) {
  if (value_ != kEmpty) CloseHandle(reinterpret_cast<HANDLE>(value_));
  value_ = value;
}

FileResult<void> NativeHandle::close() {
  auto handle = reinterpret_cast<HANDLE>(std::exchange(value_, kEmpty));
  if (!CloseHandle(handle)) return last_error();
  return {};
}

FileResult<std::size_t> File::read(std::span<std::uint8_t> into) {
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  DWORD got = 0;
  if (!ReadFile(handle_of(handle_), into.data(), wanted, &got, nullptr)) {
    if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return last_error();
  }
  return got;
}

FileResult<void> File::write_all(std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(handle_of(handle_), data.data(), chunk, &wrote, nullptr)) return last_error();
    data = data.subspan(wrote);
  }
  return {};
}

FileResult<std::uint64_t> File::seek(std::int64_t offset, SeekOrigin origin) {
  DWORD method = origin == SeekOrigin::start     ? FILE_BEGIN
                 : origin == SeekOrigin::current ? FILE_CURRENT
                                                 : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle_of(handle_), distance, &position, method)) return last_error();
  return static_cast<std::uint64_t>(position.QuadPart);
}

FileResult<void> File::truncate(std::uint64_t length) {
  // Sets the end without moving the position, as ftruncate does.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(handle_of(handle_), FileEndOfFileInfo, &end, sizeof end)) {
    return last_error();
  }
  return {};
}

FileResult<FileStatus> File::status() const {
  return status_of_handle(handle_of(handle_));
}

// Windows keeps one permission bit of its own: read-only, set when nobody may write.
FileResult<void> File::set_permissions(std::uint32_t permissions) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle_of(handle_), FileBasicInfo, &basic, sizeof basic)) {
    return last_error();
  }
  if ((permissions & 0222) == 0) {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  } else {
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  }
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle_of(handle_), FileBasicInfo, &basic, sizeof basic)) {
    return last_error();
  }
  return {};
}

FileResult<void> File::sync() {
  if (!FlushFileBuffers(handle_of(handle_))) return last_error();
  return {};
}

FileResult<Directory> Directory::open(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return std::unexpected(FileError{FileErrorCode::other, "invalid path"});
  }
  std::wstring wide = win32::to_utf16(path);
  if (auto usable = check_path_components(wide); !usable) {
    return std::unexpected(usable.error());
  }
  auto whole = long_path_form(wide);
  if (!whole) return std::unexpected(whole.error());
  HANDLE opened = CreateFileW(
      whole->c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  Directory folder{owned(opened)};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(opened, &info)) return last_error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::unexpected(error_of(ERROR_DIRECTORY));
  }
  return folder;
}

// The drive path the system records for the handle, in the "C:\folder" form: what the handle
// holds now, whatever its name was when it was opened.
FileResult<std::string> Directory::real_path() const {
  auto final = final_path(handle_of(handle_), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (!final) return std::unexpected(final.error());
  std::wstring path = std::move(*final);
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path = L"\\\\" + path.substr(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path = path.substr(4);
  }
  return win32::to_utf8(path);
}

FileResult<File> Directory::open_file(std::string_view name, const OpenMode& mode,
                                      const NameCheck& check) const {
  Relative how{0};
  bool writes = mode.write || mode.append;
  if (mode.read) how.access |= FILE_GENERIC_READ;
  // Append access alone makes every write land at the end, as O_APPEND does.
  if (mode.append) how.access |= FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
  if (mode.write && !mode.append) how.access |= FILE_GENERIC_WRITE;
  if (!writes && !mode.read) how.access |= FILE_READ_ATTRIBUTES;
  // Truncation waits until the name is checked.
  switch (mode.creation) {
    case Creation::existing_only:
      how.disposition = FILE_OPEN;
      break;
    case Creation::create:
      how.disposition = FILE_OPEN_IF;
      break;
    case Creation::create_new:
      how.disposition = FILE_CREATE;
      break;
  }
  how.options = FILE_NON_DIRECTORY_FILE;
  if ((mode.permissions & 0222) == 0 && mode.creation != Creation::existing_only) {
    how.attributes = FILE_ATTRIBUTE_READONLY;
  }
  auto opened = open_no_link(handle_, name, how, check);
  if (!opened) return std::unexpected(opened.error());
  File file(owned(opened->release()));
  if (mode.truncate) {
    if (auto cut = file.truncate(0); !cut) return std::unexpected(cut.error());
  }
  return file;
}

FileResult<Directory> Directory::open_directory(std::string_view name,
                                                const NameCheck& check) const {
  auto opened = open_no_link(
      handle_, name, {FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_OPEN, FILE_DIRECTORY_FILE}, check);
  if (!opened) return std::unexpected(opened.error());
  return Directory(owned(opened->release()));
}

FileResult<FileStatus> Directory::status_of(std::string_view name, const NameCheck& check) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  auto opened = open_below(handle_, *checked, {FILE_READ_ATTRIBUTES});
  if (!opened) return std::unexpected(opened.error());
  if (auto confirmed = confirm(opened->get(), *checked, check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  return status_of_handle(opened->get());
}

FileResult<std::string> Directory::read_link(std::string_view name, const NameCheck& check) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  auto opened = open_below(handle_, *checked, {FILE_READ_ATTRIBUTES});
  if (!opened) return std::unexpected(opened.error());
  if (auto confirmed = confirm(opened->get(), *checked, check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  auto link = is_link(opened->get());
  if (!link) return std::unexpected(link.error());
  if (!*link) return std::unexpected(error_of(ERROR_NOT_A_REPARSE_POINT));
  // The reparse data of a link: tag, lengths, then the names; laid out as the file system
  // control code returns it.
  struct LinkData {
    ULONG tag;
    USHORT data_length;
    USHORT reserved;
    USHORT substitute_offset;
    USHORT substitute_length;
    USHORT print_offset;
    USHORT print_length;
  };
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!DeviceIoControl(opened->get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &got, nullptr) ||
      got < sizeof(LinkData)) {
    return last_error();
  }
  LinkData head;
  std::memcpy(&head, buffer.data(), sizeof head);
  // Symbolic links carry a flags word before the names; junctions do not.
  std::size_t names = sizeof head + (head.tag == IO_REPARSE_TAG_SYMLINK ? sizeof(ULONG) : 0);
  std::size_t offset = names + head.print_offset;
  std::size_t length = head.print_length;
  if (length == 0) {
    offset = names + head.substitute_offset;
    length = head.substitute_length;
  }
  if (offset + length > got) return std::unexpected(error_of(ERROR_INVALID_REPARSE_DATA));
  std::wstring target(length / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), buffer.data() + offset, length);
  if (target.starts_with(L"\\??\\")) target = target.substr(4);
  return win32::to_utf8(target);
}

FileResult<std::vector<DirectoryEntry>> Directory::entries() const {
  std::vector<DirectoryEntry> found;
  std::vector<unsigned char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(handle_of(handle_), query, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
      if (GetLastError() == ERROR_NO_MORE_FILES) return found;
      return last_error();
    }
    query = FileIdBothDirectoryInfo;
    for (std::size_t at = 0;;) {
      auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        EntryKind kind = (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                             ? EntryKind::directory
                             : EntryKind::file;
        // For a reparse point the listing carries its tag where the extended attributes'
        // size would be.
        if ((entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            is_link_tag(entry->EaSize)) {
          kind = EntryKind::symbolic_link;
        }
        found.push_back({win32::to_utf8(name), kind});
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

FileResult<void> Directory::make_directory(std::string_view name, std::uint32_t) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  if (checked->empty()) return std::unexpected(error_of(ERROR_ALREADY_EXISTS));
  auto made =
      open_below(handle_, *checked, {FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE});
  if (!made) return std::unexpected(made.error());
  return {};
}

FileResult<void> Directory::remove_file(std::string_view name, const NameCheck& check) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  auto opened = open_below(handle_, *checked, {DELETE | FILE_WRITE_ATTRIBUTES});
  if (!opened) return std::unexpected(opened.error());
  if (auto confirmed = confirm(opened->get(), *checked, check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  auto status = status_of_handle(opened->get());
  if (!status) return std::unexpected(status.error());
  if (status->kind == EntryKind::directory)
    return std::unexpected(file_error(FileErrorCode::is_a_directory));
  return delete_on_close(opened->get());
}

FileResult<void> Directory::remove_directory(std::string_view name, const NameCheck& check) const {
  auto checked = checked_name(name);
  if (!checked) return std::unexpected(checked.error());
  if (checked->empty())
    return std::unexpected(FileError{FileErrorCode::other, "invalid file name"});
  auto opened = open_below(handle_, *checked, {DELETE, FILE_OPEN, FILE_DIRECTORY_FILE});
  if (!opened) return std::unexpected(opened.error());
  if (auto confirmed = confirm(opened->get(), *checked, check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  auto link = is_link(opened->get());
  if (!link) return std::unexpected(link.error());
  if (*link) return std::unexpected(error_of(ERROR_DIRECTORY));
  return delete_on_close(opened->get());
}

FileResult<void> Directory::move_entry(std::string_view name, const Directory& to,
                                       std::string_view new_name, Replace replace,
                                       const NameCheck& check,
                                       const NameCheck& replaced_check) const {
  auto from_name = checked_name(name);
  if (!from_name) return std::unexpected(from_name.error());
  auto to_name = checked_name(new_name);
  if (!to_name) return std::unexpected(to_name.error());
  if (from_name->empty() || to_name->empty()) {
    return std::unexpected(FileError{FileErrorCode::other, "invalid file name"});
  }
  auto opened = open_below(handle_, *from_name, {DELETE});
  if (!opened) return std::unexpected(opened.error());
  if (auto confirmed = confirm(opened->get(), *from_name, check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  if (auto confirmed = confirm_replaced(to.handle_, *to_name, replaced_check); !confirmed) {
    return std::unexpected(confirmed.error());
  }
  std::size_t name_bytes = to_name->size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace == Replace::allowed;
  rename->RootDirectory = handle_of(to.handle_);
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, to_name->data(), name_bytes);
  // The system call itself: it takes the new name relative to the target folder's handle,
  // where the Win32 wrapper may insist on a full path.
  IO_STATUS_BLOCK io{};
  NTSTATUS status = NtSetInformationFile(opened->get(), &io, rename,
                                         static_cast<ULONG>(buffer.size()), FileRenameInformation);
  if (status < 0) return status_error(status);
  return {};
}

FileResult<std::string> make_private_directory(std::string_view parent, std::string_view prefix) {
  OwnerOnly security;
  if (!make_owner_only(security)) return last_error();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
  std::wstring base = win32::to_utf16(parent) + L"\\" + win32::to_utf16(prefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Joined before the long form is made, which reads away the doubled separator of a parent
    // that ends with one; the "\\?\" form would keep it.
    auto path = long_path_form(base + random_suffix());
    if (!path) return std::unexpected(path.error());
    if (CreateDirectoryW(path->c_str(), &attributes)) {
      auto made = Directory::open(win32::to_utf8(*path));
      if (!made) return std::unexpected(made.error());
      return made->real_path();
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return last_error();
  }
  return std::unexpected(error_of(ERROR_ALREADY_EXISTS));
}

}  // namespace quillmar::platform
