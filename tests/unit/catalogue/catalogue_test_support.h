/*
 * Shared lookups for the catalogue tests, over one CatalogueMap built on first use. catalogue
 * finds a catalogue by name and permission finds an entry inside it; both use at and return
 * references into that static map. keys_of copies the keys of a map, or of a json items() view, in
 * iteration order.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "context/catalogue_map.h"

namespace quillmar::context::testing {

// Built once: the map is constant data, and every test only reads it.
inline const CatalogueMap& catalogues() {
  static const CatalogueMap map = build_catalogue_map();
  return map;
}

inline const PermissionCatalogue& catalogue(std::string_view name) {
  return catalogues().at(std::string{name});
}

inline const PermissionEntry& permission(std::string_view catalogue_name,
                                         std::string_view identifier) {
  return catalogue(catalogue_name).permissions.at(std::string{identifier});
}

template <typename Map>
std::vector<std::string> keys_of(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

using Texts = std::vector<std::string>;

}  // namespace quillmar::context::testing
