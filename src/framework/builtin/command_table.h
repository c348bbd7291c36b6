#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/plugin.h"

namespace quillmar::framework {

// A synchronous command: the JSON answer or an error text.
using SyncCommand = std::function<Result<nlohmann::json>(const Invocation&)>;

// A handler that looks the command up by name and answers "Command NAME not found" otherwise.
CommandHandler command_table(std::vector<std::pair<std::string_view, SyncCommand>> commands);

// Reads a required text argument.
Result<std::string> text_argument(const Invocation& invocation, std::string_view name);

}  // namespace quillmar::framework
