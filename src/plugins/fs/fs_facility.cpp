/*
 * Holds the fs plugin's table of 24 commands and runs them by name. Each call gets a
 * CommandContext built from the facility's PathGate and resource table. The constructor passes the
 * parsed settings to the gate, together with the known folders and the scope source. run turns
 * thrown exceptions other than bad_alloc into io errors, so one failing command gives an answer
 * instead of unwinding out of the facility.
 */
#include "plugins/fs/fs_facility.h"

#include <array>
#include <exception>
#include <utility>

#include "framework/responder.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

// invoke scans these entries in order, so the lookup is linear and the first entry with a matching
// name wins.
constexpr std::array<FsCommand, 24> kCommands{{
    {"copy_file", copy_file},
    {"create", create},
    {"exists", exists},
    {"fstat", fstat},
    {"ftruncate", ftruncate},
    {"lstat", lstat},
    {"mkdir", mkdir},
    {"open", open},
    {"read", read},
    {"read_dir", read_dir},
    {"read_file", read_file},
    {"read_text_file", read_text_file},
    {"read_text_file_lines", read_text_file_lines},
    {"read_text_file_lines_next", read_text_file_lines_next},
    {"remove", remove},
    {"rename", rename},
    {"seek", seek},
    {"size", size},
    {"stat", stat},
    {"truncate", truncate},
    {"write", write},
    {"write_file", write_file},
    {"write_text_file", write_text_file},
    {"close", close},
}};

}  // namespace

Result<FsSettings> parse_fs_settings(const nlohmann::json& section) {
  FsSettings settings;
  // Null means the section is absent, which leaves require_literal_leading_dot at its default of
  // false.
  if (section.is_null()) return settings;
  if (!section.is_object()) return fail(ErrorKind::settings, "fs settings must be an object");
  // Keys other than this one are ignored rather than refused.
  auto dot = section.find("requireLiteralLeadingDot");
  if (dot != section.end()) {
    if (!dot->is_boolean()) {
      return fail(ErrorKind::settings,
                  "fs setting `requireLiteralLeadingDot` must be true or false");
    }
    settings.require_literal_leading_dot = dot->get<bool>();
  }
  return settings;
}

FsFacility::FsFacility(FsSettings settings, platform::KnownFolders folders, ScopeSource scope,
                       std::shared_ptr<ResourceTable> resources)
    : gate_(PatternOptions{settings.require_literal_leading_dot}, std::move(folders),
            std::move(scope)),
      resources_(std::move(resources)) {}

std::span<const FsCommand> FsFacility::commands() {
  return kCommands;
}

Result<FsAnswer> FsFacility::invoke(std::string_view command, const FsRequest& request) {
  // Names compare exactly, including case.
  for (const auto& known : kCommands) {
    if (known.name == command) return run(known, request);
  }
  return fail(ErrorKind::command, framework::command_not_found(command));
}

Result<FsAnswer> FsFacility::run(const FsCommand& command, const FsRequest& request) {
  // A context is built for each call from the facility's gate and the shared resource table.
  CommandContext context{gate_, *resources_};
  try {
    return command.run(context, request);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    // The working folder gone, a path too long for the library: still an answer, not a crash.
    return fail(ErrorKind::io, std::string(command.name) + " failed: " + error.what());
  }
}

void FsFacility::allow_dropped(const std::filesystem::path& path) {
  gate_.allow_dropped(path);
}

}  // namespace quillmar::plugins::fs
