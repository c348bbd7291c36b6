#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/error.h"
#include "plugins/updater/installer_kind.h"

namespace quillmar::plugins::updater {

// A new folder PRODUCT-VERSION-updater-XXXXXX under `temporary_root`, made so that nobody else
// can have made or claimed it first; its real path.
Result<std::filesystem::path> make_update_folder(const std::filesystem::path& temporary_root,
                                                 std::string_view product,
                                                 std::string_view version);

// Extracts every entry of a zip archive into `folder`; names that leave the folder are refused.
Result<void> extract_zip(std::span<const std::uint8_t> archive,
                         const std::filesystem::path& folder);

// The first regular file of the folder, in listing order, whose extension is exactly "exe" or
// "msi".
Result<std::filesystem::path> find_installer(const std::filesystem::path& folder);

// Writes the package as PRODUCT-VERSION-installer.exe or .msi into `folder`.
Result<std::filesystem::path> write_installer(std::span<const std::uint8_t> package,
                                              const std::filesystem::path& folder,
                                              std::string_view product, std::string_view version,
                                              InstallerKind kind);

}  // namespace quillmar::plugins::updater
