/*
 * Turns a downloaded package into an installer on disk. A fresh private folder is made under a
 * temporary root. Then either a zip package is extracted into it and an installer file is picked
 * out, or the raw package is written into it under a built name. Each platform file error becomes
 * an io error carrying its text, so callers see one error kind for every file failure.
 */
#include "plugins/updater/installer_files.h"

#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/zip_archive.h"

namespace quillmar::plugins::updater {
namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using platform::utf8_from_path;

std::unexpected<Error> io_error(const platform::FileError& error) {
  return fail(ErrorKind::io, error.text);
}

}  // namespace

Result<fs::path> make_update_folder(const fs::path& temporary_root, std::string_view product,
                                    std::string_view version) {
  // For product "app" and version "1.2.0" the prefix is "app-1.2.0-updater-", and the platform
  // call adds the rest of the folder name.
  std::string prefix = std::string{product} + "-" + std::string{version} + "-updater-";
  auto made = platform::make_private_directory(utf8_from_path(temporary_root), prefix);
  if (!made) return io_error(made.error());
  return path_from_utf8(*made);
}

Result<void> extract_zip(std::span<const std::uint8_t> bytes, const fs::path& folder) {
  return platform::extract_zip_archive(bytes, utf8_from_path(folder));
}

Result<fs::path> find_installer(const fs::path& folder) {
  auto opened = platform::Directory::open(utf8_from_path(folder));
  if (!opened) return io_error(opened.error());
  auto entries = opened->entries();
  if (!entries) return io_error(entries.error());
  // Entries are taken in listing order and the first match wins. A directory named like
  // "setup.exe" is skipped and the search goes on. The extension test is an exact comparison, so
  // ".EXE" does not match.
  for (const auto& entry : *entries) {
    fs::path path = folder / path_from_utf8(entry.name);
    auto extension = path.extension();
    if (extension != ".exe" && extension != ".msi") continue;
    if (entry.kind == platform::EntryKind::file) return path;
  }
  return fail(ErrorKind::binary_not_found_in_archive,
              "binary for the current target not found in the archive");
}

Result<fs::path> write_installer(std::span<const std::uint8_t> package, const fs::path& folder,
                                 std::string_view product, std::string_view version,
                                 InstallerKind kind) {
  // For product "app", version "1.2.0" and a Windows Installer kind this gives
  // "app-1.2.0-installer.msi"; every other kind gets ".exe".
  std::string name = std::string{product} + "-" + std::string{version} + "-installer" +
                     (kind == InstallerKind::windows_installer ? ".msi" : ".exe");
  auto opened = platform::Directory::open(utf8_from_path(folder));
  if (!opened) return io_error(opened.error());
  // With create_new the open fails if a file of that name already exists, so nothing already in
  // the folder is overwritten.
  auto file = opened->open_file(name, {.read = false,
                                       .write = true,
                                       .creation = platform::Creation::create_new,
                                       .permissions = 0700});
  if (!file) return io_error(file.error());
  if (auto wrote = file->write_all(package); !wrote) return io_error(wrote.error());
  // A failed close is reported as well, so the path is returned only when both the whole write and
  // the close succeeded.
  if (auto closed = file->close(); !closed) return io_error(closed.error());
  return folder / path_from_utf8(name);
}

}  // namespace quillmar::plugins::updater
