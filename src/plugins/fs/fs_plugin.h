#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "framework/plugin.h"

namespace quillmar::plugins {

// The file scope the page's file commands work within, beyond the global scope: what the
// settings say and what the user dropped on a window.
struct FsScopeState {
  bool require_literal_leading_dot = false;
  std::mutex mutex;
  std::vector<std::filesystem::path> allowed_files;
  std::vector<std::filesystem::path> allowed_folders;  // recursive
};

Result<framework::Plugin> make_fs_plugin();

// Adds dropped items: a file itself, a folder with everything below it.
void allow_dropped_paths(FsScopeState& state, const std::vector<std::filesystem::path>& paths);

}  // namespace quillmar::plugins
