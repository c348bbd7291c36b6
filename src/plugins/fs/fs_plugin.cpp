#include "plugins/fs/fs_plugin.h"

#include <algorithm>
#include <memory>

#include "context/application_context.h"
#include "framework/resource_table.h"
#include "plugins/fs/fs_facility.h"
#include "plugins/fs/fs_global_scope.h"

namespace quillmar::plugins {
namespace {

constexpr std::string_view kPluginName = "fs";

platform::KnownFolders known_folders_of(const context::ApplicationContext& context) {
  return platform::KnownFolders(
      {context.config.identifier, std::string{context.package.package_name}, {}},
      platform::process_environment());
}

Result<void> setup(framework::ApplicationHandle& app, const nlohmann::json& section) {
  auto settings = fs::parse_fs_settings(section);
  if (!settings) return std::unexpected(settings.error());
  auto resources = app.try_state<framework::ResourceTable>();
  if (!resources) return fail(ErrorKind::setup, "the application has no resource table");
  // The context outlives the managed states, so the scope source may hold the authority.
  const framework::AccessAuthority* authority = &app.context().access;
  app.manage(std::make_shared<fs::FsFacility>(
      *settings, known_folders_of(app.context()),
      [authority] { return fs_global_scope(*authority); }, std::move(resources)));
  return {};
}

bool is_fs_command(std::string_view command) {
  auto names = fs::FsFacility::command_names();
  return std::find(names.begin(), names.end(), command) != names.end();
}

fs::FsRequest request_of(const framework::Invocation& call) {
  fs::FsRequest request;
  if (std::holds_alternative<nlohmann::json>(call.body)) request.args = call.args();
  request.body = call.raw();
  for (const auto& [name, value] : call.headers) request.headers.emplace(name, value);
  return request;
}

void answer(fs::FsFacility& facility, const framework::Invocation& call,
            framework::Responder& responder) {
  auto answered = facility.invoke(call.command, request_of(call));
  if (!answered) {
    responder.reply(std::unexpected(answered.error()));
  } else if (auto* bytes = std::get_if<fs::Bytes>(&*answered)) {
    responder.bytes(std::move(*bytes));
  } else {
    responder.json(std::get<nlohmann::json>(std::move(*answered)));
  }
}

// File work can wait on the disk, so it runs on the worker pool, never on the main thread.
void handle_command(framework::Invocation call, framework::Responder responder) {
  if (!is_fs_command(call.command)) {
    responder.error(framework::command_not_found(call.command));
    return;
  }
  auto facility = call.handle.try_state<fs::FsFacility>();
  if (!facility) {
    responder.error("the fs plugin was not set up");
    return;
  }
  auto handle = call.handle;
  // Shared, because a task must be copyable and the responder is not.
  auto work = std::make_shared<std::pair<framework::Invocation, framework::Responder>>(
      std::move(call), std::move(responder));
  handle.spawn([facility, work] { answer(*facility, work->first, work->second); });
}

void allow_dropped(framework::ApplicationHandle& app, const framework::DragDropEvent& event) {
  auto facility = app.try_state<fs::FsFacility>();
  if (!facility) return;
  for (const auto& path : event.paths) facility->allow_dropped(path);
}

}  // namespace

Result<framework::Plugin> make_fs_plugin() {
  return framework::PluginBuilder(std::string{kPluginName})
      .command_handler(handle_command)
      .setup(setup)
      .on_drag_drop(allow_dropped)
      .build();
}

}  // namespace quillmar::plugins
