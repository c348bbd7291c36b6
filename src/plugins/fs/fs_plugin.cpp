#include "plugins/fs/fs_plugin.h"

namespace quillmar::plugins {
namespace {

void answer(framework::Invocation call, framework::Responder responder) {
  responder.error(framework::command_not_found(call.command));
}

Result<void> setup(framework::ApplicationHandle& app, const nlohmann::json& settings) {
  auto state = std::make_shared<FsScopeState>();
  if (settings.is_object()) {
    auto dot = settings.find("requireLiteralLeadingDot");
    if (dot != settings.end()) {
      if (!dot->is_boolean()) return fail("Config", "`requireLiteralLeadingDot` must be a boolean");
      state->require_literal_leading_dot = dot->get<bool>();
    }
  } else if (!settings.is_null()) {
    return fail("Config", "the fs settings must be an object");
  }
  app.manage(std::move(state));
  return {};
}

}  // namespace

void allow_dropped_paths(FsScopeState& state, const std::vector<std::filesystem::path>& paths) {
  std::lock_guard lock(state.mutex);
  for (const auto& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      state.allowed_folders.push_back(path);
    } else {
      state.allowed_files.push_back(path);
    }
  }
}

Result<framework::Plugin> make_fs_plugin() {
  auto plugin = framework::PluginBuilder("fs")
                    .command_handler(answer)
                    .setup(setup)
                    .on_drag_drop([](framework::ApplicationHandle& app,
                                     const framework::DragDropEvent& event) {
                      if (auto state = app.try_state<FsScopeState>()) {
                        allow_dropped_paths(*state, event.paths);
                      }
                    })
                    .build();
  return plugin;
}

}  // namespace quillmar::plugins
