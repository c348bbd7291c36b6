/*
 * Builds page scripts that hand a JSON payload to a numbered page callback.
 */
#include "framework/page_callback.h"

namespace quillmar::framework {

std::string to_page_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string callback_script(std::uint64_t id, const nlohmann::json& payload) {
  // For example, id 7 with {"a":1} gives window.__QUILLMAR_INTERNALS__.runCallback(7, {"a":1}).
  return "window.__QUILLMAR_INTERNALS__.runCallback(" + std::to_string(id) + ", " +
         to_page_json(payload) + ")";
}

}  // namespace quillmar::framework
