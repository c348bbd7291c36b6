#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quillmar::context {

// Pages and files the program would serve itself. Every page comes from the service, so this
// provider holds nothing and answers every lookup with nothing.
class AssetProvider {
 public:
  std::optional<std::span<const std::byte>> get(std::string_view) const { return std::nullopt; }
  std::span<const std::string_view> script_hashes(std::string_view) const { return {}; }
  bool empty() const { return true; }
};

}  // namespace quillmar::context
