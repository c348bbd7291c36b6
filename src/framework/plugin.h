#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "framework/invocation.h"
#include "framework/responder.h"

namespace quillmar::framework {

class ApplicationHandle;
class Plugin;
class PluginBuilder;
Plugin framework_plugin(PluginBuilder builder);

struct DragDropEvent {
  std::string window_label;
  std::vector<std::filesystem::path> paths;
};

// Answers the plugin's commands. Runs on the main thread; command_table() makes one that runs
// each command on the main thread or on a worker, as its entry says.
using CommandHandler = std::function<void(Invocation, Responder)>;
// Runs once while the application is built, with the plugin's settings section (or null).
using SetupStep = std::function<Result<void>(ApplicationHandle&, const nlohmann::json& settings)>;
using ExitHandler = std::function<void(ApplicationHandle&)>;
using DragDropHandler = std::function<void(ApplicationHandle&, const DragDropEvent&)>;

// A named unit of page script, commands and life-cycle steps. Made by PluginBuilder.
class Plugin {
 public:
  const std::string& name() const { return name_; }
  const std::optional<std::string>& page_script() const { return page_script_; }

  // Answers "Command NAME not found" when the plugin has no handler.
  void handle(Invocation invocation, Responder responder) const;
  Result<void> setup(ApplicationHandle& handle, const nlohmann::json& settings) const;
  void exit(ApplicationHandle& handle) const;
  void drag_drop(ApplicationHandle& handle, const DragDropEvent& event) const;

 private:
  friend class PluginBuilder;
  friend Plugin framework_plugin(PluginBuilder builder);
  explicit Plugin(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::optional<std::string> page_script_;
  CommandHandler command_handler_;
  SetupStep setup_;
  ExitHandler on_exit_;
  DragDropHandler on_drag_drop_;
};

// Usage:
//   auto plugin = PluginBuilder("shell")
//                     .page_script(scripts::shell_links)
//                     .command_handler(command_table({{"open", RunsOn::main_thread, open}}))
//                     .setup([](ApplicationHandle& app, const nlohmann::json&) -> Result<void> {
//                       app.manage(ShellState{});
//                       return {};
//                     })
//                     .build();
class PluginBuilder {
 public:
  explicit PluginBuilder(std::string name) : plugin_(std::move(name)) {}

  PluginBuilder& page_script(std::string_view text);
  PluginBuilder& command_handler(CommandHandler handler);
  PluginBuilder& setup(SetupStep step);
  PluginBuilder& on_exit(ExitHandler handler);
  PluginBuilder& on_drag_drop(DragDropHandler handler);

  // Refuses the names the framework keeps for itself ("core", "__channel__").
  Result<Plugin> build();

 private:
  friend Plugin framework_plugin(PluginBuilder builder);
  Plugin plugin_;
};

// The framework's own plugins, which may carry a reserved name.
Plugin framework_plugin(PluginBuilder builder);

}  // namespace quillmar::framework
