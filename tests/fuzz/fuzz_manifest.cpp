// Feeds arbitrary bytes as an endpoint's answer through JSON parsing and the manifest reader.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "plugins/updater/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = nlohmann::json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  auto manifest = quillmar::plugins::updater::read_manifest(json);
  if (manifest) {
    (void)manifest->version.to_string();
    (void)manifest->source_for("windows-x86_64");
  }
  return 0;
}
