#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "plugins/fs/fs_request.h"
#include "plugins/fs/path_gate.h"
#include "plugins/fs/resource_table.h"

namespace quillmar::plugins::fs {

// What every command works with.
struct CommandContext {
  PathGate& gate;
  ResourceTable& resources;
};

// "invalid argument `KEY`: expected EXPECTED" and "missing argument `KEY`".
Error bad_arg(std::string_view key, std::string_view expected);
Error missing_arg(std::string_view key);

Result<std::string> text_arg(const nlohmann::json& args, std::string_view key);
Result<std::uint64_t> unsigned_arg(const nlohmann::json& args, std::string_view key,
                                   std::optional<std::uint64_t> fallback = std::nullopt);
Result<std::int64_t> signed_arg(const nlohmann::json& args, std::string_view key);
Result<ResourceId> rid_arg(const nlohmann::json& args);

// The `options` member: an object, or an empty one when absent or null.
Result<nlohmann::json> options_arg(const nlohmann::json& args);
Result<bool> bool_option(const nlohmann::json& options, std::string_view key, bool fallback);
Result<std::optional<std::uint32_t>> mode_option(const nlohmann::json& options);

// A call option header, its name compared without regard to ASCII case; null when absent.
const std::string* header_of(const FsRequest& request, std::string_view name);

// Reads the path under `key` (with `options.baseDir`) and passes it through the scope.
Result<PathTarget> admitted_path(CommandContext& context, const nlohmann::json& args,
                                 std::string_view key, FinalLink final_link);

// "failed to <action> at path: <path> with error: <system text>"; a refusal of the gate's name
// check as the gate words it.
Error io_failure(std::string_view action, std::string_view path, const platform::FileError& error);
std::unexpected<Error> io_failed(std::string_view action, std::string_view path,
                                 const platform::FileError& error);

}  // namespace quillmar::plugins::fs
