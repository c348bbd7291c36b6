/*
 * Reads archive entry names as UTF-8 through libarchive and sets them from std::filesystem paths,
 * which are wide strings on Windows, through the _w setters. The same encoding is used for
 * hard-link targets.
 */
#include <archive_entry.h>

#include "platform/archive_entry_path.h"

namespace quillmar::platform {

const char* archive_entry_name_utf8(archive_entry* entry) {
  return archive_entry_pathname_utf8(entry);
}

const char* archive_entry_link_name_utf8(archive_entry* entry) {
  return archive_entry_hardlink_utf8(entry);
}

void set_archive_entry_path(archive_entry* entry, const std::filesystem::path& path) {
  archive_entry_copy_pathname_w(entry, path.c_str());
}

void set_archive_entry_link_path(archive_entry* entry, const std::filesystem::path& path) {
  archive_entry_copy_hardlink_w(entry, path.c_str());
}

}  // namespace quillmar::platform
