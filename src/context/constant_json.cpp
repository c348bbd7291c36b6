/*
 * Rebuilds values from the flat constant node table, either as nlohmann::json or as ScopeValue, by
 * recursing from a root index into the count children that start at first. Both functions have the
 * same shape. Scalars return at once, lists collect their children in order, and objects fall out
 * of the switch to a loop that keys each child by its own key field.
 */
#include "context/constant_json.h"

#include <string>

namespace quillmar::context {

using catalogue_data::JsonKind;
using catalogue_data::JsonNode;

nlohmann::json json_from_nodes(std::span<const JsonNode> nodes, std::uint32_t root) {
  const JsonNode& node = nodes[root];
  switch (node.kind) {
    case JsonKind::null:
      return nullptr;
    case JsonKind::boolean:
      return node.boolean;
    case JsonKind::integer:
      return node.integer;
    case JsonKind::floating:
      return node.floating;
    case JsonKind::text:
      return std::string{node.text};
    case JsonKind::list: {
      auto array = nlohmann::json::array();
      for (std::uint32_t i = 0; i < node.count; ++i) {
        // Children sit side by side: a list node with first 7 and count 3 reads nodes 7, 8 and 9.
        array.push_back(json_from_nodes(nodes, node.first + i));
      }
      return array;
    }
    case JsonKind::object:
      break;
  }
  auto object = nlohmann::json::object();
  for (std::uint32_t i = 0; i < node.count; ++i) {
    // A repeated key overwrites the earlier member, so the last one with that name wins.
    object[std::string{nodes[node.first + i].key}] = json_from_nodes(nodes, node.first + i);
  }
  return object;
}

ScopeValue scope_value_from_nodes(std::span<const JsonNode> nodes, std::uint32_t root) {
  const JsonNode& node = nodes[root];
  switch (node.kind) {
    case JsonKind::null:
      return ScopeValue{};
    case JsonKind::boolean:
      return ScopeValue{node.boolean};
    case JsonKind::integer:
      return ScopeValue{node.integer};
    // The generator writes finite numbers only.
    case JsonKind::floating:
      return ScopeValue::floating(node.floating).value_or(ScopeValue{});
    case JsonKind::text:
      return ScopeValue{std::string{node.text}};
    case JsonKind::list: {
      ScopeValue::List list;
      list.reserve(node.count);
      for (std::uint32_t i = 0; i < node.count; ++i) {
        list.push_back(scope_value_from_nodes(nodes, node.first + i));
      }
      return ScopeValue{std::move(list)};
    }
    case JsonKind::object:
      break;
  }
  ScopeValue::Map map;
  for (std::uint32_t i = 0; i < node.count; ++i) {
    map.insert_or_assign(std::string{nodes[node.first + i].key},
                         scope_value_from_nodes(nodes, node.first + i));
  }
  return ScopeValue{std::move(map)};
}

}  // namespace quillmar::context
