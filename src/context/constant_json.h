#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "context/catalogue_data.h"
#include "context/scope_value.h"

namespace quillmar::context {

// Builds the value rooted at `root` of a constant node table, innermost values first, copying
// every text.
nlohmann::json json_from_nodes(std::span<const catalogue_data::JsonNode> nodes, std::uint32_t root);
ScopeValue scope_value_from_nodes(std::span<const catalogue_data::JsonNode> nodes,
                                  std::uint32_t root);

}  // namespace quillmar::context
