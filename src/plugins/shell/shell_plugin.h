#pragma once

#include <mutex>
#include <regex>
#include <set>

#include "framework/plugin.h"

namespace quillmar::plugins {

// What "shell" keeps while the application runs: the children it started, ended at exit, and
// the check an address must pass before it is opened.
struct ShellState {
  std::mutex mutex;
  std::set<int> children;  // process ids
  std::regex open_check{R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"};
};

Result<framework::Plugin> make_shell_plugin();

// Ends every child process the plugin started.
void end_shell_children(ShellState& state);

}  // namespace quillmar::plugins
