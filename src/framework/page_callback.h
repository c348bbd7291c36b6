#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace quillmar::framework {

// The script that hands `payload` to the page's callback `id`.
std::string callback_script(std::uint64_t id, const nlohmann::json& payload);

// JSON text safe to embed in a script or send to a page: ASCII only, bad UTF-8 replaced.
std::string to_page_json(const nlohmann::json& value);

}  // namespace quillmar::framework
