#pragma once

// Placeholder until the catalogue records land.
#include <functional>
#include <map>
#include <string>

namespace quillmar::context {

struct PermissionCatalogue {};
using CatalogueMap = std::map<std::string, PermissionCatalogue, std::less<>>;

}  // namespace quillmar::context
