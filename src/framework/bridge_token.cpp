#include "framework/bridge_token.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace quillmar::framework {

std::string new_bridge_token() {
  // Idempotent; it fails only where the library cannot work at all.
  if (sodium_init() < 0) std::abort();
  std::array<std::uint8_t, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::array<char, bytes.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return std::string(hex.data(), bytes.size() * 2);
}

}  // namespace quillmar::framework
