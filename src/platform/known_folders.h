#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::platform {

// The base folders that scope patterns and the page's `baseDir` numbers name.
enum class KnownFolder {
  audio,
  cache,
  config,
  data,
  local_data,
  desktop,
  document,
  download,
  executable,
  font,
  home,
  picture,
  public_share,
  runtime,
  template_,
  video,
  resource,
  app,
  log,
  temp,
  app_config,
  app_data,
  app_local_data,
  app_cache,
  app_log,
};

// "$HOME" for KnownFolder::home.
std::string_view folder_variable(KnownFolder folder);

// The folder a variable such as "$APPDATA" names; nullopt for any other text.
std::optional<KnownFolder> folder_from_variable(std::string_view variable);

// The folder of a page's `BaseDirectory` number (1 `Audio` ... 23 `Template`).
std::optional<KnownFolder> folder_from_base_directory(long long number);

// The error for a folder the machine has none of, saying why.
Error missing_folder(KnownFolder folder, std::string_view why);

// Reads one environment variable; nullopt when unset.
using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
EnvironmentReader process_environment();

// What the lookup needs besides the environment.
struct FolderIdentity {
  std::string identifier;            // names the application's own folders ("com.quillmar.app")
  std::string package_name;          // names the installed resource folder ("quillmar")
  std::filesystem::path executable;  // the running program; empty means "this process"
};

// Resolves base folders as a desktop program of this platform finds them. A folder the machine
// has none of (no runtime folder, no configured pictures folder) is an error, kind "Path".
class KnownFolders {
 public:
  KnownFolders(FolderIdentity identity, EnvironmentReader environment);

  Result<std::filesystem::path> resolve(KnownFolder folder) const;

 private:
  // The application's own folder: the identifier inside the folder `parent`.
  Result<std::filesystem::path> app_folder(KnownFolder folder, KnownFolder parent) const;
  // The folders the platform defines; each backend has its own.
  Result<std::filesystem::path> resolve_system(KnownFolder folder) const;

  FolderIdentity identity_;
  EnvironmentReader environment_;
};

}  // namespace quillmar::platform
