#pragma once

#include <filesystem>

struct archive_entry;

namespace quillmar::platform {

// How an archive entry's names cross between libarchive and the file system's own path form:
// narrow bytes on POSIX, UTF-16 on Windows. Null when the entry has no such name.
const char* archive_entry_name_utf8(archive_entry* entry);
const char* archive_entry_link_name_utf8(archive_entry* entry);
void set_archive_entry_path(archive_entry* entry, const std::filesystem::path& path);
void set_archive_entry_link_path(archive_entry* entry, const std::filesystem::path& path);

}  // namespace quillmar::platform
