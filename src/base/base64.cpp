/*
 * Decodes base64 through libsodium's decoder, using its original variant.
 */
#include "base/base64.h"

#include <sodium.h>

namespace quillmar::base {

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Every 4 characters give at most 3 bytes, and 3 spare bytes are added. For example, 8
  // characters get a 9-byte buffer, which is cut down to the decoded length afterwards.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  int rc = sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length,
                             &end, sodium_base64_VARIANT_ORIGINAL);
  // No ignore set is passed, so any stray character stops decoding early. A nonzero result, or
  // stopping before the end, is an error that reports the byte offset where decoding stopped.
  if (rc != 0 || end != text.data() + text.size()) {
    std::size_t at = end == nullptr ? 0 : static_cast<std::size_t>(end - text.data());
    return fail(ErrorKind::base64, "invalid base64 text at byte " + std::to_string(at));
  }
  out.resize(length);
  return out;
}

}  // namespace quillmar::base
