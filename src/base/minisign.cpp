/*
 * Parses minisign public-key and signature files and verifies data with libsodium's Ed25519. A key
 * line decodes to 42 bytes: a two-byte algorithm tag, an eight-byte key id and the 32-byte key. A
 * signature line decodes to 74 bytes: the tag, the key id and a 64-byte signature. Verification
 * first checks that the key ids match. It then checks the signature over the data, or over its
 * BLAKE2b hash for the "ED" tag. Last, it checks the global signature over the signature bytes
 * followed by the trusted comment, so the comment cannot be changed on its own.
 */
#include "base/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/base64.h"

namespace quillmar::base {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Splits off the next line. Like minisign, a line may end in "\n" or "\r\n", and the last line
// needs no line break at all; a lone "\r" is no line break.
std::optional<std::string_view> next_line(std::string_view& text) {
  // With nothing left there are no more lines, so a file ending in a line break gives no trailing
  // empty line.
  if (text.empty()) return std::nullopt;
  std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Without a "\n", the rest of the text is the last line.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

template <std::size_t N>
Result<std::array<std::uint8_t, N>> decode_fixed(std::string_view line, std::string_view what) {
  auto bytes = decode_base64(line);
  if (!bytes) return std::unexpected(bytes.error());
  // The length is checked after decoding, so a base64 error is reported in preference to a size
  // error.
  if (bytes->size() != N) {
    return fail(ErrorKind::signature, std::string{what} + " has " + std::to_string(bytes->size()) +
                                          " bytes instead of " + std::to_string(N));
  }
  std::array<std::uint8_t, N> out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

// sodium_init is idempotent and thread-safe; a library that cannot start verifies nothing.
Result<void> ensure_sodium() {
  // The function-local static runs sodium_init once, on the first call. Its result is kept, so a
  // failure is reported on every later call too.
  static const int initialised = sodium_init();
  if (initialised < 0) return fail(ErrorKind::signature, "libsodium could not be initialised");
  return {};
}

}  // namespace

std::string key_id_text(const MinisignKeyId& id) {
  unsigned long long value = 0;
  // Bytes are read from last to first, so the first byte becomes the lowest hex digits. For
  // example, bytes 01 through 08 print as "807060504030201", with uppercase digits and no leading
  // zeros. The 17-byte buffer holds 16 hex digits and the terminator.
  for (auto it = id.rbegin(); it != id.rend(); ++it) value = value << 8 | *it;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%llX", value);
  return digits;
}

Result<MinisignPublicKey> MinisignPublicKey::parse(std::string_view file_text) {
  std::string_view rest = file_text;
  // minisign reads the first line as a comment whatever it says.
  if (!next_line(rest)) return fail(ErrorKind::signature, "the public key file is empty");
  // Anything after the key line is ignored.
  auto key_line = next_line(rest);
  if (!key_line) return fail(ErrorKind::signature, "the public key file has no key line");
  auto bytes = decode_fixed<42>(*key_line, "the public key");
  if (!bytes) return std::unexpected(bytes.error());
  // Only the "Ed" tag is accepted for keys. The "ED" tag marks prehashed signatures and is not a
  // key tag.
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return fail(ErrorKind::signature, "the public key is not an Ed25519 minisign key");
  }
  MinisignPublicKey key;
  // Bytes 2–9 are the key id and bytes 10–41 are the key.
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignSignature> MinisignSignature::parse(std::string_view file_text) {
  std::string_view rest = file_text;
  auto untrusted = next_line(rest);
  // The first line must start with the untrusted prefix, but its text is neither checked nor kept.
  if (!untrusted || !untrusted->starts_with(kUntrustedPrefix)) {
    return fail(ErrorKind::signature,
                "the signature file does not begin with \"untrusted comment: \"");
  }
  auto signature_line = next_line(rest);
  if (!signature_line) {
    return fail(ErrorKind::signature, "the signature file has no signature line");
  }
  auto signature_bytes = decode_fixed<74>(*signature_line, "the signature");
  if (!signature_bytes) return std::unexpected(signature_bytes.error());
  auto trusted = next_line(rest);
  if (!trusted || !trusted->starts_with(kTrustedPrefix)) {
    return fail(ErrorKind::signature,
                "the signature file has no line beginning with \"trusted comment: \"");
  }
  auto global_line = next_line(rest);
  if (!global_line) {
    return fail(ErrorKind::signature, "the signature file has no global signature line");
  }
  auto global = decode_fixed<64>(*global_line, "the global signature");
  if (!global) return std::unexpected(global.error());

  MinisignSignature out;
  const auto& raw = *signature_bytes;
  // "ED" marks a signature over the BLAKE2b hash of the data, and "Ed" marks one over the data
  // itself.
  if (raw[0] == 'E' && raw[1] == 'D') {
    out.algorithm = MinisignAlgorithm::prehashed;
  } else if (raw[0] == 'E' && raw[1] == 'd') {
    out.algorithm = MinisignAlgorithm::legacy;
  } else {
    return fail(ErrorKind::signature, "the signature uses an unsupported algorithm");
  }
  std::copy_n(raw.begin() + 2, 8, out.key_id.begin());
  std::copy_n(raw.begin() + 10, 64, out.signature.begin());
  // Only the text after the prefix is kept. The global signature covers exactly these bytes.
  out.trusted_comment = std::string{trusted->substr(kTrustedPrefix.size())};
  out.global_signature = *global;
  return out;
}

Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::span<const std::uint8_t> data) {
  if (auto ready = ensure_sodium(); !ready) return ready;
  // Checked before any cryptography, so a wrong key gives a message naming both ids rather than a
  // bare mismatch.
  if (signature.key_id != key.key_id) {
    return fail(ErrorKind::signature, "the signature was made with the key " +
                                          key_id_text(signature.key_id) + ", not with the key " +
                                          key_id_text(key.key_id));
  }
  int rc = 0;
  if (signature.algorithm == MinisignAlgorithm::prehashed) {
    // The hash is unkeyed and uses the largest BLAKE2b output size libsodium offers. The prehashed
    // check verifies against that hash.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                     key.key.data());
  } else {
    rc = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(),
                                     key.key.data());
  }
  if (rc != 0) return fail(ErrorKind::signature, "the signature does not match the data");

  // The global signature covers the 64 signature bytes followed by the comment text, with no
  // separator.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  // Runs only after the data check passes, so a signature that fails on the data never reaches
  // this message.
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(),
                                  signed_comment.size(), key.key.data()) != 0) {
    return fail(ErrorKind::signature, "the signature of the trusted comment does not match");
  }
  return {};
}

}  // namespace quillmar::base
