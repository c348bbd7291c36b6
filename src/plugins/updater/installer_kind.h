#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quillmar::plugins::updater {

enum class InstallerKind { zip, executable, windows_installer };

// The package kind by its first bytes, tested zip, "MZ", then the Windows Installer signature.
std::optional<InstallerKind> detect_installer_kind(std::span<const std::uint8_t> package);

}  // namespace quillmar::plugins::updater
