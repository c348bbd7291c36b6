#pragma once

#include <mutex>
#include <set>

#include "framework/plugin.h"

namespace quillmar::plugins {

// What "shell" keeps while the application runs: the children it started, ended at exit.
// Nothing names a program the page may run, so the table stays empty.
struct ShellState {
  std::mutex mutex;
  std::set<int> children;  // process ids
};

// "shell": "open" hands web, mail and telephone links to the user's default application;
// "execute", "spawn", "stdin_write" and "kill" refuse, since no program is in scope.
Result<framework::Plugin> make_shell_plugin();

// Ends every child process the plugin started.
void end_shell_children(ShellState& state);

}  // namespace quillmar::plugins
