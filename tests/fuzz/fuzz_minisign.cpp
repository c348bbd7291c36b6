// Feeds arbitrary bytes to the minisign key and signature file readers and to verification.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text{reinterpret_cast<const char*>(data), size};
  auto key = quillmar::base::MinisignPublicKey::parse(text);
  auto signature = quillmar::base::MinisignSignature::parse(text);
  if (key && signature) {
    (void)quillmar::base::verify_minisign(*key, *signature, {data, size});
  }
  return 0;
}
