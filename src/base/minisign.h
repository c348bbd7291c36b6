#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::base {

using MinisignKeyId = std::array<std::uint8_t, 8>;

// A minisign public key file: a comment line, then the base64 of "Ed", the key id and the
// Ed25519 key.
struct MinisignPublicKey {
  MinisignKeyId key_id{};
  std::array<std::uint8_t, 32> key{};

  static Result<MinisignPublicKey> parse(std::string_view file_text);
};

enum class MinisignAlgorithm {
  legacy,     // "Ed": Ed25519 over the data itself
  prehashed,  // "ED": Ed25519 over the BLAKE2b-512 hash of the data
};

// A minisign signature file: untrusted comment, signature, trusted comment, and the global
// signature over the signature and the trusted comment.
struct MinisignSignature {
  MinisignAlgorithm algorithm = MinisignAlgorithm::prehashed;
  MinisignKeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};

  static Result<MinisignSignature> parse(std::string_view file_text);
};

// Checks `data` against the signature with the key by the minisign rules: same key id, the
// signature over the data (or its hash) and the global signature over the trusted comment.
Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::span<const std::uint8_t> data);

// Key id as minisign prints it: the little-endian number in upper-case hex, no leading zeros.
std::string key_id_text(const MinisignKeyId& id);

}  // namespace quillmar::base
