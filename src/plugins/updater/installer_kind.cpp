/*
 * Recognizes a package by its leading bytes alone. Zip is tested first, then the executable
 * signature, then the Windows Installer signature. Anything else gives no kind, which install
 * refuses as an invalid format.
 */
#include "plugins/updater/installer_kind.h"

#include <algorithm>
#include <array>

namespace quillmar::plugins::updater {
namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
  return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool is_zip(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 4 && bytes[0] == 0x50 && bytes[1] == 0x4B) {
    if ((bytes[2] == 0x03 && bytes[3] == 0x04) || (bytes[2] == 0x05 && bytes[3] == 0x06) ||
        (bytes[2] == 0x07 && bytes[3] == 0x08)) {
      return true;
    }
  }
  // A spanned archive's marker before the first local header.
  return starts_with<8>(bytes, {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04});
}

}  // namespace

std::optional<InstallerKind> detect_installer_kind(std::span<const std::uint8_t> package) {
  if (is_zip(package)) return InstallerKind::zip;
  if (starts_with<2>(package, {0x4D, 0x5A})) return InstallerKind::executable;
  if (starts_with<8>(package, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) {
    return InstallerKind::windows_installer;
  }
  return std::nullopt;
}

}  // namespace quillmar::plugins::updater
