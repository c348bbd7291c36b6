// Base folders of a Linux desktop session: the XDG base directories, the user folders of
// user-dirs.dirs, and the home folder. The application's folders are the per-user XDG folders
// joined with the application identifier. $LOG is the XDG state folder, where the base-directory
// convention puts logs; $APP is the application's configuration folder. $EXE is the folder of
// the running program. $RESOURCE is <prefix>/lib/<package> for a program installed as
// <prefix>/bin/<name>, else the program's own folder (a build tree or an unpacked bundle).

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/known_folders.h"

namespace quillmar::platform {
namespace {

namespace fs = std::filesystem;

// Gives the variable's value only when it starts with '/': an unset, empty or relative value is
// treated as unset, so the caller falls back to the home-based default.
std::optional<fs::path> absolute_from(const EnvironmentReader& environment, std::string_view name) {
  auto value = environment(name);
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return fs::path(*value);
}

// Looks up the home folder of the process's real user ID when HOME is missing or not absolute.
std::optional<fs::path> home_from_password_database() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no size limit; 16384 bytes is then used. A buffer that
  // turns out too small makes getpwuid_r fail, and the result is then nullopt without a retry.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed lookup, a user with no entry, or a home folder that is not absolute all give nullopt.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return fs::path(found->pw_dir);
}

// Undoes the shell quoting of one user-dirs.dirs value: "$HOME/Pictures" or "/srv/pictures".
std::optional<fs::path> user_dir_value(std::string_view quoted_value, const fs::path& home) {
  // The value must be at least two characters long and open with a double quote. Any text after
  // the last quote is ignored.
  if (quoted_value.size() < 2 || quoted_value.front() != '"') return std::nullopt;
  auto close = quoted_value.rfind('"');
  // With a single quote mark, the last quote is the opening one, so there is no closing quote.
  if (close == 0) return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < close; ++i) {
    if (quoted_value[i] == '\\' && i + 1 < close) ++i;
    value += quoted_value[i];
  }
  // "$HOMEX" is rejected, because what follows $HOME must be empty or start with '/'.
  if (value.starts_with("$HOME")) {
    std::string rest = value.substr(5);
    if (!rest.empty() && rest[0] != '/') return std::nullopt;
    // relative_path drops the leading '/', because home / "/Pictures" would give /Pictures. For
    // example, "$HOME/Pictures" with home /home/a gives /home/a/Pictures.
    return rest.empty() ? home : home / fs::path(rest).relative_path();
  }
  // A value that does not start with $HOME must be an absolute path.
  if (value.empty() || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

// Scans config/user-dirs.dirs for `key`. A file that is missing or cannot be read yields no lines,
// so the result is nullopt.
std::optional<fs::path> user_dir(const fs::path& config, const fs::path& home,
                                 std::string_view key) {
  std::ifstream file(config / "user-dirs.dirs");
  std::string line;
  std::optional<fs::path> found;
  while (std::getline(file, line)) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.empty() || text.front() == '#') continue;
    auto equals = text.find('=');
    // The key must run exactly up to the '='. A line written as "XDG_MUSIC_DIR = ..." does not
    // match.
    if (equals == std::string_view::npos || text.substr(0, equals) != key) continue;
    std::string_view value = text.substr(equals + 1);
    // Trailing blanks and a CR are trimmed, so a file with CRLF line endings still ends at the
    // closing quote.
    while (!value.empty() &&
           (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
      value.remove_suffix(1);
    }
    // A later line with an invalid value also overrides an earlier valid one and leaves nullopt.
    found = user_dir_value(value, home);  // the last assignment wins, as when the shell sources it
  }
  return found;
}

// Only the eight user-folder kinds have a key. resolve_system calls this only for those kinds.
std::string_view user_dir_key(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::audio:
      return "XDG_MUSIC_DIR";
    case KnownFolder::desktop:
      return "XDG_DESKTOP_DIR";
    case KnownFolder::document:
      return "XDG_DOCUMENTS_DIR";
    case KnownFolder::download:
      return "XDG_DOWNLOAD_DIR";
    case KnownFolder::picture:
      return "XDG_PICTURES_DIR";
    case KnownFolder::public_share:
      return "XDG_PUBLICSHARE_DIR";
    case KnownFolder::template_:
      return "XDG_TEMPLATES_DIR";
    case KnownFolder::video:
      return "XDG_VIDEOS_DIR";
    default:
      return {};
  }
}

}  // namespace

// HOME is read first and the password database second. Each per-user base folder is its XDG
// variable when that is absolute, and otherwise a fixed path under home.
Result<fs::path> KnownFolders::resolve_system(KnownFolder folder) const {
  auto home = absolute_from(environment_, "HOME");
  if (!home) home = home_from_password_database();
  // For example, with XDG_CACHE_HOME unset and HOME=/home/a, the cache folder is /home/a/.cache.
  // It is an error only when both the variable and home are missing.
  auto base = [&](std::string_view variable, std::string_view fallback) -> Result<fs::path> {
    if (auto set = absolute_from(environment_, variable)) return *set;
    if (!home) return std::unexpected(missing_folder(folder, "the home folder is unknown"));
    return *home / fallback;
  };
  // Uses the identity's executable path when one is set, otherwise the target of /proc/self/exe. A
  // failed read or an empty path is an error.
  auto executable_folder = [&]() -> Result<fs::path> {
    std::error_code error;
    fs::path program = identity_.executable.empty() ? fs::read_symlink("/proc/self/exe", error)
                                                    : identity_.executable;
    if (error || program.empty()) {
      return std::unexpected(missing_folder(folder, "the program's own path is unknown"));
    }
    return program.parent_path();
  };

  switch (folder) {
    case KnownFolder::home:
      if (!home) return std::unexpected(missing_folder(folder, "HOME is not set"));
      return *home;
    case KnownFolder::cache:
      return base("XDG_CACHE_HOME", ".cache");
    case KnownFolder::config:
      return base("XDG_CONFIG_HOME", ".config");
    case KnownFolder::data:
    // The XDG layout has one data folder, so data and local_data resolve to the same path.
    case KnownFolder::local_data:
      return base("XDG_DATA_HOME", ".local/share");
    case KnownFolder::log:
      return base("XDG_STATE_HOME", ".local/state");
    case KnownFolder::font: {
      auto data = base("XDG_DATA_HOME", ".local/share");
      // An error resolving the data folder is passed on unchanged.
      if (!data) return data;
      return *data / "fonts";
    }
    case KnownFolder::runtime:
      // The runtime folder has no fallback under home.
      if (auto runtime = absolute_from(environment_, "XDG_RUNTIME_DIR")) return *runtime;
      return std::unexpected(missing_folder(folder, "XDG_RUNTIME_DIR is not set"));
    case KnownFolder::temp:
      if (auto temp = absolute_from(environment_, "TMPDIR")) return *temp;
      return fs::path("/tmp");
    case KnownFolder::executable:
      return executable_folder();
    case KnownFolder::resource: {
      auto folder_of_program = executable_folder();
      if (!folder_of_program) return folder_of_program;
      // A program in <prefix>/bin is treated as installed: /usr/bin/<name> with a package name
      // gives /usr/lib/<package>. Any other folder, or an empty package name, gives the program's
      // own folder.
      if (folder_of_program->filename() == "bin" && !identity_.package_name.empty()) {
        return folder_of_program->parent_path() / "lib" / identity_.package_name;
      }
      return folder_of_program;
    }
    case KnownFolder::app:
    case KnownFolder::app_config:
    case KnownFolder::app_data:
    case KnownFolder::app_local_data:
    case KnownFolder::app_cache:
    case KnownFolder::app_log:
      // The break leads to the "unknown folder" error at the end.
      break;  // resolve() maps the application's own folders
    case KnownFolder::audio:
    case KnownFolder::desktop:
    case KnownFolder::document:
    case KnownFolder::download:
    case KnownFolder::picture:
    case KnownFolder::public_share:
    case KnownFolder::template_:
    case KnownFolder::video: {
      // Home is needed both to expand $HOME and for the ~/Desktop default.
      if (!home) return std::unexpected(missing_folder(folder, "the home folder is unknown"));
      // base cannot fail here, because home is known.
      auto config = base("XDG_CONFIG_HOME", ".config");
      if (auto configured = user_dir(*config, *home, user_dir_key(folder))) return *configured;
      // Only the desktop has a default when user-dirs.dirs names no folder.
      if (folder == KnownFolder::desktop) return *home / "Desktop";
      return std::unexpected(missing_folder(
          folder, std::string(user_dir_key(folder)) + " is not set in user-dirs.dirs"));
    }
  }
  // Reached by the application folders and by any enumerator not listed in the switch.
  return std::unexpected(missing_folder(folder, "unknown folder"));
}

}  // namespace quillmar::platform
