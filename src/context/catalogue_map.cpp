/*
 * Turns the constant catalogue tables into the run-time CatalogueMap, copying every string_view
 * into an owned string and every scope or schema node tree into a ScopeValue or a JSON value.
 * build_catalogue_map walks the catalogues. Each catalogue builds its default set, its permissions
 * and sets keyed by identifier, and its optional scope schema.
 */
#include "context/catalogue_map.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/catalogue_data.h"
#include "context/constant_json.h"

namespace quillmar::context {
namespace {

namespace data = catalogue_data;

std::vector<std::string> copy_texts(std::span<const std::string_view> texts) {
  return {texts.begin(), texts.end()};
}

// Each root indexes json_nodes() and gives one ScopeValue, in the same order; for example, roots
// {4, 9} give a two-entry list.
std::vector<ScopeValue> build_scope_list(std::span<const std::uint32_t> roots) {
  std::vector<ScopeValue> list;
  list.reserve(roots.size());
  for (auto root : roots) list.push_back(scope_value_from_nodes(data::json_nodes(), root));
  return list;
}

PermissionEntry build_permission(const data::PermissionData& source) {
  PermissionEntry entry;
  entry.identifier = std::string{source.identifier};
  if (source.description) entry.description = std::string{*source.description};
  entry.allowed_commands = copy_texts(source.allowed_commands);
  entry.denied_commands = copy_texts(source.denied_commands);
  // The constant data carries only scope_allow, so scope_deny, version and platforms stay empty.
  if (source.scope_allow) entry.scope_allow = build_scope_list(*source.scope_allow);
  return entry;
}

PermissionSetEntry build_set(const data::PermissionSetData& source) {
  return PermissionSetEntry{std::string{source.identifier}, std::string{source.description},
                            copy_texts(source.members)};
}

PermissionCatalogue build_catalogue(const data::CatalogueData& source) {
  PermissionCatalogue catalogue;
  if (source.default_set) catalogue.default_set = build_set(*source.default_set);
  for (const auto& permission : source.permissions) {
    // With insert_or_assign, a repeated identifier keeps the last entry instead of failing.
    catalogue.permissions.insert_or_assign(std::string{permission.identifier},
                                           build_permission(permission));
  }
  for (const auto& set : source.sets) {
    catalogue.permission_sets.insert_or_assign(std::string{set.identifier}, build_set(set));
  }
  if (source.scope_schema) {
    catalogue.scope_schema = json_from_nodes(data::json_nodes(), *source.scope_schema);
  }
  return catalogue;
}

}  // namespace

CatalogueMap build_catalogue_map() {
  CatalogueMap map;
  for (const auto& source : data::catalogues()) {
    map.insert_or_assign(std::string{source.name}, build_catalogue(source));
  }
  return map;
}

}  // namespace quillmar::context
