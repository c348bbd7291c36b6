/*
 * Maps known folders to and from their $NAME variables and their numbered base directories, and
 * resolves folder paths. Both tables are searched or indexed directly, so a value missing from a
 * table yields an empty name or no folder. Application folders are the application's identifier
 * appended to a parent folder resolved through resolve. Failures come back as path errors that
 * name the folder's variable.
 */
#include "platform/known_folders.h"

#include <array>
#include <string>
#include <utility>

#include "platform/environment.h"

namespace quillmar::platform {
namespace {

constexpr std::array<std::pair<KnownFolder, std::string_view>, 25> kVariables{{
    {KnownFolder::audio, "$AUDIO"},
    {KnownFolder::cache, "$CACHE"},
    {KnownFolder::config, "$CONFIG"},
    {KnownFolder::data, "$DATA"},
    {KnownFolder::local_data, "$LOCALDATA"},
    {KnownFolder::desktop, "$DESKTOP"},
    {KnownFolder::document, "$DOCUMENT"},
    {KnownFolder::download, "$DOWNLOAD"},
    {KnownFolder::executable, "$EXE"},
    {KnownFolder::font, "$FONT"},
    {KnownFolder::home, "$HOME"},
    {KnownFolder::picture, "$PICTURE"},
    {KnownFolder::public_share, "$PUBLIC"},
    {KnownFolder::runtime, "$RUNTIME"},
    {KnownFolder::template_, "$TEMPLATE"},
    {KnownFolder::video, "$VIDEO"},
    {KnownFolder::resource, "$RESOURCE"},
    {KnownFolder::app, "$APP"},
    {KnownFolder::log, "$LOG"},
    {KnownFolder::temp, "$TEMP"},
    {KnownFolder::app_config, "$APPCONFIG"},
    {KnownFolder::app_data, "$APPDATA"},
    {KnownFolder::app_local_data, "$APPLOCALDATA"},
    {KnownFolder::app_cache, "$APPCACHE"},
    {KnownFolder::app_log, "$APPLOG"},
}};

// Index i holds the folder of `BaseDirectory` number i + 1.
constexpr std::array<KnownFolder, 23> kBaseDirectories{
    KnownFolder::audio,      KnownFolder::cache,      KnownFolder::config,
    KnownFolder::data,       KnownFolder::local_data, KnownFolder::document,
    KnownFolder::download,   KnownFolder::picture,    KnownFolder::public_share,
    KnownFolder::video,      KnownFolder::resource,   KnownFolder::temp,
    KnownFolder::app_config, KnownFolder::app_data,   KnownFolder::app_local_data,
    KnownFolder::app_cache,  KnownFolder::app_log,    KnownFolder::desktop,
    KnownFolder::executable, KnownFolder::font,       KnownFolder::home,
    KnownFolder::runtime,    KnownFolder::template_,
};

}  // namespace

std::string_view folder_variable(KnownFolder folder) {
  // A linear scan; a folder with no entry gives an empty view.
  for (const auto& [known, name] : kVariables) {
    if (known == folder) return name;
  }
  return {};
}

std::optional<KnownFolder> folder_from_variable(std::string_view variable) {
  for (const auto& [known, name] : kVariables) {
    // The match is exact and case-sensitive, including the leading dollar sign, so "$home" finds
    // nothing.
    if (name == variable) return known;
  }
  return std::nullopt;
}

std::optional<KnownFolder> folder_from_base_directory(long long number) {
  // Numbers outside 1 to 23 give nothing; 1 gives audio, 18 gives desktop and 23 gives template_.
  if (number < 1 || number > static_cast<long long>(kBaseDirectories.size())) return std::nullopt;
  return kBaseDirectories[static_cast<std::size_t>(number - 1)];
}

Error missing_folder(KnownFolder folder, std::string_view why) {
  // For example, an app data folder with no identifier reads: no $APPDATA folder on this machine
  // (the application has no identifier).
  return Error(ErrorKind::path, "no " + std::string(folder_variable(folder)) +
                                    " folder on this machine (" + std::string(why) + ")");
}

EnvironmentReader process_environment() {
  // The name is copied into a std::string so the lookup by C string gets a NUL-terminated name.
  return [](std::string_view name) { return process_environment(std::string(name).c_str()); };
}

KnownFolders::KnownFolders(FolderIdentity identity, EnvironmentReader environment)
    : identity_(std::move(identity)), environment_(std::move(environment)) {}

Result<std::filesystem::path> KnownFolders::resolve(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::app:
    // app and app_config resolve to the same path under the config folder.
    case KnownFolder::app_config:
      return app_folder(folder, KnownFolder::config);
    case KnownFolder::app_data:
      return app_folder(folder, KnownFolder::data);
    case KnownFolder::app_local_data:
      return app_folder(folder, KnownFolder::local_data);
    case KnownFolder::app_cache:
      return app_folder(folder, KnownFolder::cache);
    case KnownFolder::app_log:
      return app_folder(folder, KnownFolder::log);
    default:
      return resolve_system(folder);
  }
}

Result<std::filesystem::path> KnownFolders::app_folder(KnownFolder folder,
                                                       KnownFolder parent) const {
  if (identity_.identifier.empty()) {
    // Without an identifier, no application folder can be formed.
    return std::unexpected(missing_folder(folder, "the application has no identifier"));
  }
  auto root = resolve(parent);
  // A parent failure is reported under the requested folder's variable and carries the parent's
  // message.
  if (!root) return std::unexpected(missing_folder(folder, root.error().message()));
  // For the identifier notes and a config folder of /home/u/.config, this gives
  // /home/u/.config/notes.
  return *root / identity_.identifier;
}

}  // namespace quillmar::platform
