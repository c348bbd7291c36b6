/*
 * Reads and checks command arguments taken from JSON. Absent, null or mistyped members become args
 * errors that name the key. Numeric readers accept both signed and unsigned JSON integers within
 * their range. admitted_path combines the path text, the baseDir option and the gate. File-system
 * errors are mapped to forbidden or io errors.
 */
#include "plugins/fs/command_args.h"

#include <algorithm>

namespace quillmar::plugins::fs {
Error bad_arg(std::string_view key, std::string_view expected) {
  return Error(ErrorKind::args,
               "invalid argument `" + std::string(key) + "`: expected " + std::string(expected));
}

Error missing_arg(std::string_view key) {
  return Error(ErrorKind::args, "missing argument `" + std::string(key) + "`");
}

namespace {

// Null counts as absent, so {"key": null} reads like a missing key. A holder that is not an object
// has no members.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

}  // namespace

const std::string* header_of(const FsRequest& request, std::string_view name) {
  // Only ASCII letters are folded; any other byte must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const auto& [key, value] : request.headers) {
    // The four-iterator equal also requires equal lengths, so "Content" never matches
    // "Content-Type". The first matching header wins.
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                   [&](char a, char b) { return lower(a) == lower(b); })) {
      return &value;
    }
  }
  return nullptr;
}

Result<std::string> text_arg(const nlohmann::json& args, std::string_view key) {
  const auto* value = member(args, key);
  if (value == nullptr) return std::unexpected(missing_arg(key));
  if (!value->is_string()) return std::unexpected(bad_arg(key, "a text"));
  return value->get<std::string>();
}

Result<std::uint64_t> unsigned_arg(const nlohmann::json& args, std::string_view key,
                                   std::optional<std::uint64_t> fallback) {
  const auto* value = member(args, key);
  if (value == nullptr) {
    if (fallback) return *fallback;
    return std::unexpected(missing_arg(key));
  }
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  // JSON keeps negative numbers as signed. So -1 fails as not non-negative, while 5 stored as
  // signed still passes.
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  }
  return std::unexpected(bad_arg(key, "a non-negative integer"));
}

Result<std::int64_t> signed_arg(const nlohmann::json& args, std::string_view key) {
  const auto* value = member(args, key);
  if (value == nullptr) return std::unexpected(missing_arg(key));
  // Unsigned values above INT64_MAX, such as 2^63, would wrap to a negative number in
  // get<int64_t>, so they are refused first.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::unexpected(bad_arg(key, "an integer"));
  }
  // Floating-point numbers and non-numbers fail here.
  if (!value->is_number_integer()) return std::unexpected(bad_arg(key, "an integer"));
  return value->get<std::int64_t>();
}

Result<ResourceId> rid_arg(const nlohmann::json& args) {
  return unsigned_arg(args, "rid");
}

Result<nlohmann::json> options_arg(const nlohmann::json& args) {
  const auto* value = member(args, "options");
  if (value == nullptr) return nlohmann::json::object();
  if (!value->is_object()) return std::unexpected(bad_arg("options", "an object"));
  return *value;
}

Result<bool> bool_option(const nlohmann::json& options, std::string_view key, bool fallback) {
  const auto* value = member(options, key);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) return std::unexpected(bad_arg(key, "true or false"));
  return value->get<bool>();
}

Result<std::optional<std::uint32_t>> mode_option(const nlohmann::json& options) {
  // An absent or null mode gives no value, so the caller picks its own default.
  if (member(options, "mode") == nullptr) return std::optional<std::uint32_t>{};
  auto mode = unsigned_arg(options, "mode");
  if (!mode) return std::unexpected(mode.error());
  // For example, 0o644 (420) passes, while 0o10000 (4096) fails.
  if (*mode > 07777) return std::unexpected(bad_arg("mode", "permission bits up to 0o7777"));
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(*mode));
}

Result<PathTarget> admitted_path(CommandContext& context, const nlohmann::json& args,
                                 std::string_view key, FinalLink final_link) {
  auto text = text_arg(args, key);
  if (!text) return std::unexpected(text.error());
  auto options = options_arg(args);
  if (!options) return std::unexpected(options.error());
  std::optional<long long> base;
  // baseDir only has to be an integer here; checking it is left to the gate's admit().
  if (const auto* value = member(*options, "baseDir")) {
    if (!value->is_number_integer()) return std::unexpected(bad_arg("baseDir", "a base directory"));
    base = value->get<long long>();
  }
  return context.gate.admit(*text, base, final_link);
}

Error io_failure(std::string_view action, std::string_view path, const platform::FileError& error) {
  // The gate refused the entry the system opened under another name: its own refusal.
  if (error.code == platform::FileErrorCode::refused) {
    // The gate's text passes through unchanged, without the action or the path.
    return Error(ErrorKind::forbidden, error.text);
  }
  return Error(ErrorKind::io, "failed to " + std::string(action) +
                                  " at path: " + std::string(path) + " with error: " + error.text);
}

std::unexpected<Error> io_failed(std::string_view action, std::string_view path,
                                 const platform::FileError& error) {
  return std::unexpected(io_failure(action, path, error));
}

}  // namespace quillmar::plugins::fs
