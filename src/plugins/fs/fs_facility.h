#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "base/error.h"
#include "platform/known_folders.h"
#include "plugins/fs/fs_commands.h"
#include "plugins/fs/fs_request.h"
#include "plugins/fs/path_gate.h"
#include "plugins/fs/resource_table.h"

namespace quillmar::plugins::fs {

// The plugin's settings section.
struct FsSettings {
  bool require_literal_leading_dot = false;
};

// Reads {"requireLiteralLeadingDot": bool}; an absent (null) section gives the defaults.
Result<FsSettings> parse_fs_settings(const nlohmann::json& section);

// The page's file commands, confined to the plugin's global scope. Thread-safe: commands may
// run on any thread at once.
class FsFacility {
 public:
  // Open files and line readers go into `resources`, which the application may share with
  // the page's other resources.
  FsFacility(FsSettings settings, platform::KnownFolders folders, ScopeSource scope,
             std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>());

  // The 24 commands this facility answers.
  static std::span<const FsCommand> commands();

  // Runs one of commands(); an exception it throws becomes an "Io" error answer.
  Result<FsAnswer> run(const FsCommand& command, const FsRequest& request);
  // Runs the command named `command`. An unknown name is "Command <name> not found".
  Result<FsAnswer> invoke(std::string_view command, const FsRequest& request);

  // Drag and drop: a dropped file becomes reachable exactly, a dropped folder recursively.
  void allow_dropped(const std::filesystem::path& path);

 private:
  PathGate gate_;
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace quillmar::plugins::fs
