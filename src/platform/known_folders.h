#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillmar::platform {

// The page's base folders, numbered as the page scripts number them.
enum class BaseDirectory {
  audio = 1,
  cache,
  config,
  data,
  local_data,
  document,
  download,
  picture,
  public_share,
  video,
  resource,
  temp,
  app_config,
  app_data,
  app_local_data,
  app_cache,
  app_log,
  desktop,
  executable,
  font,
  home,
  runtime,
  template_dir
};

// The folder for `directory`; the application folders are named after `identifier`. Absent
// when the system has no such folder.
std::optional<std::filesystem::path> known_folder(BaseDirectory directory,
                                                  std::string_view identifier);

}  // namespace quillmar::platform
