#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "context/scope_value.h"

namespace quillmar::context {

enum class Platform { windows, macos, gnu_linux, android, ios };

// One named permission of a catalogue.
struct PermissionEntry {
  std::string identifier;
  std::optional<std::uint64_t> version;  // never zero when present
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<ScopeValue>> scope_allow;
  std::optional<std::vector<ScopeValue>> scope_deny;
  std::optional<std::vector<Platform>> platforms;
  friend bool operator==(const PermissionEntry&, const PermissionEntry&) = default;
};

// A named bundle of permissions. A member is a bare name of the same catalogue
// ("allow-version") or a full identifier of another ("core:path:default").
struct PermissionSetEntry {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
  friend bool operator==(const PermissionSetEntry&, const PermissionSetEntry&) = default;
};

// std::less<> over std::string orders byte-wise (chars compare as unsigned) and lets lookups
// take a string_view.
using PermissionMap = std::map<std::string, PermissionEntry, std::less<>>;
using PermissionSetMap = std::map<std::string, PermissionSetEntry, std::less<>>;

// One command group's or plugin's permissions.
struct PermissionCatalogue {
  std::optional<PermissionSetEntry> default_set;  // identifier "default"; never in permission_sets
  PermissionMap permissions;
  PermissionSetMap permission_sets;
  std::optional<nlohmann::json> scope_schema;  // a JSON Schema of one scope entry
  friend bool operator==(const PermissionCatalogue&, const PermissionCatalogue&) = default;
};

// Catalogues by name: "core", "core:app", ..., "updater".
using CatalogueMap = std::map<std::string, PermissionCatalogue, std::less<>>;

}  // namespace quillmar::context
