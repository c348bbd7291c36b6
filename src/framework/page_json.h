#pragma once

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quillmar::framework {

// Nesting a page may send. Copying, answering or delivering a value recurses once per level, and
// a main thread may have no more than 1 MiB of stack.
inline constexpr std::size_t kMaxPageJsonDepth = 256;

enum class PageJsonFault { invalid, too_deep };

// Parses JSON text that a page sent; refuses it when it is not JSON or is nested deeper than
// kMaxPageJsonDepth arrays and objects, before any value is built.
std::expected<nlohmann::json, PageJsonFault> parse_page_json(std::string_view text);

}  // namespace quillmar::framework
