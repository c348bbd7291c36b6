/*
 * Reads a Content-Length value strictly: printable bytes or tab only, an optional leading plus,
 * then decimal digits that fit in 64 bits.
 */
#include "plugins/updater/content_length.h"

#include <charconv>

namespace quillmar::plugins::updater {

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    // A tab passes this first scan but then fails the digit check, so " 5" and "5\t" both give
    // nullopt.
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return std::nullopt;
  }
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t size = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
  // from_chars reports overflow, so "18446744073709551616" gives nullopt.
  if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
  return size;
}

}  // namespace quillmar::plugins::updater
