/*
 * Extracts a zip archive held in memory into a folder by streaming each entry from a libarchive
 * reader into a disk writer. Before an entry is written, place_entry refuses rooted names and
 * names with a ".." part. It then rewrites the entry's path and any hard-link target to lie under
 * the folder. The writer's secure options and no-overwrite flag add their own refusals. The first
 * failure ends the extraction, and entries already written stay on disk.
 */
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/archive_entry_path.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/zip_archive.h"

namespace quillmar::platform {
namespace {

namespace fs = std::filesystem;

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

std::unexpected<Error> archive_error(archive* a) {
  const char* text = archive_error_string(a);
  return fail(ErrorKind::extract, text != nullptr ? text : "the archive could not be read");
}

// Splits on "/" and, where the platform treats it as a separator, on "\\" too, then compares each
// whole part: "a/../b" is refused, "a..b" and "..a" are not.
bool has_dot_dot(std::string_view name) {
  const char* separators = native_path_rules().backslash_separates ? "/\\" : "/";
  std::size_t start = 0;
  // The <= lets the part after a trailing separator be checked too; it is empty and matches
  // nothing.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(separators, start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// A name with a root ("/x", and on Windows "\\x", "C:x", "\\\\server\\x") does not stay under
// the folder it is joined to.
bool is_rooted(const char* name) {
  return *name == '/' || path_from_utf8(name).has_root_path();
}

// libarchive has no target folder of its own, so names are placed under `folder` here. The
// folder is canonical, so a ".." or a link in the result can only come from the archive, and
// libarchive's secure flags refuse those.
Result<void> place_entry(archive_entry* entry, const fs::path& folder) {
  const char* name = archive_entry_name_utf8(entry);
  if (name == nullptr || *name == '\0') {
    return fail(ErrorKind::extract, "Archive entry has no name");
  }
  if (is_rooted(name)) return fail(ErrorKind::extract, std::string{"Path is absolute: "} + name);
  if (has_dot_dot(name)) {
    return fail(ErrorKind::extract, std::string{"Path contains '..': "} + name);
  }
  set_archive_entry_path(entry, folder / path_from_utf8(name));
  // A hard link's target is an archive name as well, so it gets the same checks and the same
  // prefix.
  if (const char* link = archive_entry_link_name_utf8(entry)) {
    if (is_rooted(link) || has_dot_dot(link)) {
      return fail(ErrorKind::extract, std::string{"Hard link leaves the folder: "} + link);
    }
    set_archive_entry_link_path(entry, folder / path_from_utf8(link));
  }
  return {};
}

}  // namespace

Result<void> extract_zip_archive(std::span<const std::uint8_t> bytes,
                                 std::string_view folder_text) {
  const fs::path folder = path_from_utf8(folder_text);
  std::unique_ptr<archive, ReadDeleter> reader{archive_read_new()};
  std::unique_ptr<archive, WriteDeleter> writer{archive_write_disk_new()};
  if (!reader || !writer) return fail(ErrorKind::extract, "out of memory");
  // Only the zip format is enabled, so other archive formats fail at open or at the first header.
  archive_read_support_format_zip(reader.get());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return archive_error(reader.get());
  }
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(reader.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    // Warnings are let through; only errors and fatal results stop the extraction.
    if (rc < ARCHIVE_WARN) return archive_error(reader.get());
    if (auto placed = place_entry(entry, folder); !placed) return placed;
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
      return archive_error(writer.get());
    // Data is copied only for entries with content or an unknown size; directories and empty files
    // get a header only.
    if (archive_entry_size(entry) > 0 || !archive_entry_size_is_set(entry)) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      while ((rc = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
          return archive_error(writer.get());
        }
      }
      // The block loop ends on EOF once the entry is complete; any other code is a read error.
      if (rc != ARCHIVE_EOF) return archive_error(reader.get());
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return archive_error(writer.get());
  }
  // Close finishes work the disk writer defers, so a failure there is reported too.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return archive_error(writer.get());
  return {};
}

}  // namespace quillmar::platform
