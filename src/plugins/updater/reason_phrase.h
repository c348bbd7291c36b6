#pragma once

#include <optional>
#include <string_view>

namespace quillmar::plugins::updater {

// The standard reason phrase of an HTTP status code, if it has one.
std::optional<std::string_view> reason_phrase(int status);

}  // namespace quillmar::plugins::updater
