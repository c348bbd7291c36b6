#pragma once

#include <span>
#include <string>
#include <string_view>

// The JavaScript texts the framework injects into pages, embedded at build time from the .js
// files beside this header (one symbol per file, named after it).
namespace quillmar::scripts {

// Defines the page's bridge object; goes first into every frame, at document start. Its text
// holds placeholders for the address it sends commands to and for the token it proves itself
// with: inject bridge_for(address, token).
extern const std::string_view bridge;
std::string bridge_for(std::string_view address, std::string_view token);
// The framework's global script interface; after the bridge, when the configuration enables it.
extern const std::string_view global_interface;

// Page scripts of the "shell" and "dialog" plugins.
extern const std::string_view shell_links;
extern const std::string_view dialog_alert;

// The plugins' global page scripts; each needs the global script interface.
extern const std::string_view plugin_dialog;
extern const std::string_view plugin_fs;
extern const std::string_view plugin_opener;
extern const std::string_view plugin_process;
extern const std::string_view plugin_shell;
extern const std::string_view plugin_updater;

struct GlobalScript {
  std::string_view plugin;
  std::string_view source;
};

// The six global page scripts in injection order: "dialog", "fs", "opener", "process",
// "shell", "updater".
std::span<const GlobalScript> global_page_scripts();

}  // namespace quillmar::scripts
