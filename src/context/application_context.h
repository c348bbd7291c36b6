#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/access_authority.h"
#include "context/app_config.h"
#include "context/asset_provider.h"
#include "context/package_identity.h"
#include "context/variant_config.h"

namespace quillmar::context {

// Pixels referenced where they lie in the program's constant data.
struct RgbaImage {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct GlobalPageScript {
  std::string_view plugin;
  std::string_view source;
};

// The read-only bundle the framework builds the application from.
struct ApplicationContext {
  AppConfig config;
  PackageIdentity package;
  std::optional<std::vector<std::uint8_t>> app_icon;
  std::optional<RgbaImage> default_window_icon;
  AssetProvider assets;
  AccessAuthority access;
  std::optional<std::vector<GlobalPageScript>> global_scripts;
  VariantConfig variant;
};

// Builds the whole context from the compiled-in configuration. Runs on the context thread; a
// constant that fails to parse is a fatal stop of that thread.
ApplicationContext build_context();

}  // namespace quillmar::context
