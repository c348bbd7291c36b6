/*
 * Maps each base directory to its XDG location, reading the process environment directly. A
 * variable counts only when it holds an absolute path; otherwise the folder falls back to a place
 * under $HOME. User folders such as music come from user-dirs.dirs in the config folder.
 * Application folders add the identifier under their XDG parent. A folder that cannot be found is
 * nullopt.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/known_folders.h"

namespace quillmar::platform {
namespace {

using std::filesystem::path;

std::optional<path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  // An unset, empty or relative value counts as absent.
  if (!value || *value != '/') return std::nullopt;
  return path{value};
}

std::optional<path> home() {
  return environment_path("HOME");
}

std::optional<path> xdg(const char* variable, const char* fallback) {
  // With XDG_CACHE_HOME unset and HOME=/home/u, this gives /home/u/.cache.
  if (auto set = environment_path(variable)) return set;
  if (auto h = home()) return *h / fallback;
  return std::nullopt;
}

// A user folder from ~/.config/user-dirs.dirs ("XDG_MUSIC_DIR=\"$HOME/Music\"").
std::optional<path> user_dir(std::string_view key) {
  auto config = xdg("XDG_CONFIG_HOME", ".config");
  auto h = home();
  if (!config || !h) return std::nullopt;
  // A missing or unreadable file reads no lines, so the result is nullopt.
  std::ifstream file(*config / "user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    // The key must be followed directly by '=', so a longer key that merely begins with it, or a
    // comment line, is skipped.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
    auto value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // "$HOME/Music" becomes the home folder joined with "Music". A relative value without $HOME is
    // skipped.
    if (value.starts_with("$HOME")) return *h / value.substr(value.starts_with("$HOME/") ? 6 : 5);
    if (value.starts_with("/")) return path{value};
  }
  return std::nullopt;
}

std::optional<path> joined(std::optional<path> base, std::string_view child) {
  if (!base) return std::nullopt;
  return *base / child;
}

}  // namespace

// Data and local data share one folder, as do app data and app local data.
std::optional<path> known_folder(BaseDirectory directory, std::string_view identifier) {
  switch (directory) {
    case BaseDirectory::audio:
      return user_dir("XDG_MUSIC_DIR");
    case BaseDirectory::cache:
      return xdg("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::config:
      return xdg("XDG_CONFIG_HOME", ".config");
    case BaseDirectory::data:
    case BaseDirectory::local_data:
      return xdg("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::document:
      return user_dir("XDG_DOCUMENTS_DIR");
    case BaseDirectory::download:
      return user_dir("XDG_DOWNLOAD_DIR");
    case BaseDirectory::picture:
      return user_dir("XDG_PICTURES_DIR");
    case BaseDirectory::public_share:
      return user_dir("XDG_PUBLICSHARE_DIR");
    case BaseDirectory::video:
      return user_dir("XDG_VIDEOS_DIR");
    case BaseDirectory::resource:
    case BaseDirectory::executable: {
      std::error_code error;
      // Resource and executable both give the folder that holds the running program.
      auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
      if (error) return std::nullopt;
      return exe.parent_path();
    }
    case BaseDirectory::temp:
      // This is the throwing overload, so a failure raises filesystem_error instead of returning
      // nullopt.
      return std::filesystem::temp_directory_path();
    case BaseDirectory::app_config:
      return joined(xdg("XDG_CONFIG_HOME", ".config"), identifier);
    case BaseDirectory::app_data:
    case BaseDirectory::app_local_data:
      return joined(xdg("XDG_DATA_HOME", ".local/share"), identifier);
    case BaseDirectory::app_cache:
      return joined(xdg("XDG_CACHE_HOME", ".cache"), identifier);
    case BaseDirectory::app_log:
      // Logs go to <data>/<identifier>/logs.
      return joined(joined(xdg("XDG_DATA_HOME", ".local/share"), identifier), "logs");
    case BaseDirectory::desktop:
      return user_dir("XDG_DESKTOP_DIR");
    case BaseDirectory::font:
      return joined(xdg("XDG_DATA_HOME", ".local/share"), "fonts");
    case BaseDirectory::home:
      return home();
    case BaseDirectory::runtime:
      // The runtime folder has no fallback: without XDG_RUNTIME_DIR the result is nullopt.
      return environment_path("XDG_RUNTIME_DIR");
    case BaseDirectory::template_dir:
      return user_dir("XDG_TEMPLATES_DIR");
  }
  return std::nullopt;
}

}  // namespace quillmar::platform
