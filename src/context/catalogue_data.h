#pragma once

// The permission catalogues as constant data, written by tools/generate_catalogues.py from
// config/permissions; build_catalogue_map turns them into the run-time records.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillmar::context::catalogue_data {

enum class JsonKind : std::uint8_t { null, boolean, integer, floating, text, list, object };

// One value of a constant JSON tree. The elements or members of a list or object stand side by
// side in the node table, `count` of them from index `first`.
struct JsonNode {
  JsonKind kind;
  std::string_view key;  // the member name when the parent is an object
  std::string_view text;
  bool boolean;
  std::int64_t integer;
  double floating;
  std::uint32_t first;
  std::uint32_t count;
};

struct PermissionData {
  std::string_view identifier;
  std::optional<std::string_view> description;
  std::span<const std::string_view> allowed_commands;
  std::span<const std::string_view> denied_commands;
  std::optional<std::span<const std::uint32_t>> scope_allow;  // roots in json_nodes()
};

struct PermissionSetData {
  std::string_view identifier;
  std::string_view description;
  std::span<const std::string_view> members;
};

struct CatalogueData {
  std::string_view name;
  std::optional<PermissionSetData> default_set;
  std::span<const PermissionData> permissions;  // in identifier order
  std::span<const PermissionSetData> sets;      // in identifier order
  std::optional<std::uint32_t> scope_schema;    // root in json_nodes()
};

// The catalogues in name order.
std::span<const CatalogueData> catalogues();
std::span<const JsonNode> json_nodes();

}  // namespace quillmar::context::catalogue_data
