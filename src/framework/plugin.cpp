/*
 * Plugin forwards each call to the hook PluginBuilder stored, and a missing hook becomes a no-op,
 * a success or a not-found answer. PluginBuilder fills one Plugin field by field and hands it out
 * through build(), which refuses the reserved names, or through framework_plugin(), which skips
 * that check.
 */
#include "framework/plugin.h"

#include <array>

#include "framework/command_boundary.h"

namespace quillmar::framework {
namespace {

constexpr std::array<std::string_view, 2> kReservedNames = {"core", "__channel__"};

}  // namespace

void Plugin::handle(Invocation invocation, Responder responder) const {
  // With no handler the responder is answered here, so the page gets "not found" rather than "did
  // not answer".
  if (!command_handler_) {
    responder.error(command_not_found(invocation.command));
    return;
  }
  call_command_handler(command_handler_, std::move(invocation), std::move(responder));
}

Result<void> Plugin::setup(ApplicationHandle& handle, const nlohmann::json& settings) const {
  // A plugin without a setup step counts as set up.
  if (!setup_) return {};
  return setup_(handle, settings);
}

void Plugin::exit(ApplicationHandle& handle) const {
  if (on_exit_) on_exit_(handle);
}

void Plugin::drag_drop(ApplicationHandle& handle, const DragDropEvent& event) const {
  if (on_drag_drop_) on_drag_drop_(handle, event);
}

PluginBuilder& PluginBuilder::page_script(std::string_view text) {
  plugin_.page_script_ = std::string{text};
  return *this;
}

PluginBuilder& PluginBuilder::command_handler(CommandHandler handler) {
  plugin_.command_handler_ = std::move(handler);
  return *this;
}

PluginBuilder& PluginBuilder::setup(SetupStep step) {
  plugin_.setup_ = std::move(step);
  return *this;
}

PluginBuilder& PluginBuilder::on_exit(ExitHandler handler) {
  plugin_.on_exit_ = std::move(handler);
  return *this;
}

PluginBuilder& PluginBuilder::on_drag_drop(DragDropHandler handler) {
  plugin_.on_drag_drop_ = std::move(handler);
  return *this;
}

Result<Plugin> PluginBuilder::build() {
  // The comparison is exact and case-sensitive, so "Core" passes.
  for (auto reserved : kReservedNames) {
    if (plugin_.name_ == reserved) {
      return fail(ErrorKind::plugin,
                  "plugin name `" + plugin_.name_ + "` is reserved by the framework");
    }
  }
  // The plugin is moved out, leaving the builder holding a moved-from plugin.
  return std::move(plugin_);
}

Plugin framework_plugin(PluginBuilder builder) {
  return std::move(builder.plugin_);
}

}  // namespace quillmar::framework
