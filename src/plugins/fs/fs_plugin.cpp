/*
 * Builds the "fs" plugin. setup parses the plugin's settings and stores an FsFacility as managed
 * application state. Each of the facility's commands is registered as a worker-thread handler that
 * looks that state up on every call. Dropped paths go to the same facility. If setup has not
 * stored the facility, commands answer with an error and drops are ignored.
 */
#include "plugins/fs/fs_plugin.h"

#include <memory>
#include <vector>

#include "context/application_context.h"
#include "framework/command_table.h"
#include "framework/resource_table.h"
#include "plugins/fs/fs_facility.h"
#include "plugins/fs/fs_global_scope.h"

namespace quillmar::plugins {
namespace {

constexpr std::string_view kPluginName = "fs";

// Folders are resolved for this application's identifier and package name against the process
// environment.
platform::KnownFolders known_folders_of(const context::ApplicationContext& context) {
  return platform::KnownFolders(
      {context.config.identifier, std::string{context.package.package_name}, {}},
      platform::process_environment());
}

Result<void> setup(framework::ApplicationHandle& app, const nlohmann::json& section) {
  auto settings = fs::parse_fs_settings(section);
  if (!settings) return std::unexpected(settings.error());
  // The facility reuses the application's resource table, so open-file ids share it with the
  // page's other resources; a missing table fails setup.
  auto resources = app.try_state<framework::ResourceTable>();
  if (!resources) return fail(ErrorKind::setup, "the application has no resource table");
  // The context outlives the managed states, so the scope source may hold the authority.
  const context::AccessAuthority* authority = &app.context().access;
  app.manage(std::make_shared<fs::FsFacility>(
      *settings, known_folders_of(app.context()),
      [authority] { return fs_global_scope(*authority); }, std::move(resources)));
  return {};
}

fs::FsRequest request_of(const framework::Invocation& call) {
  fs::FsRequest request;
  // Arguments come only from a JSON body. A raw body leaves args as the empty object, and its
  // bytes go to request.body.
  if (std::holds_alternative<nlohmann::json>(call.body)) request.args = call.args();
  request.body = call.raw();
  // emplace keeps the first value when a header name repeats exactly.
  for (const auto& [name, value] : call.headers) request.headers.emplace(name, value);
  return request;
}

void answer(const fs::FsCommand& command, const framework::Invocation& call,
            framework::Responder& responder) {
  auto facility = call.handle.try_state<fs::FsFacility>();
  if (!facility) return responder.error("the fs plugin was not set up");
  responder.reply(facility->run(command, request_of(call)));
}

// File work can wait on the disk, so it runs on the worker pool, never on the main thread.
framework::CommandHandler page_commands() {
  std::vector<framework::CommandEntry> entries;
  for (const auto& command : fs::FsFacility::commands()) {
    entries.emplace_back(
        command.name, framework::RunsOn::worker,
        [&command](const framework::Invocation& call, framework::Responder& responder) {
          answer(command, call, responder);
        });
  }
  return framework::command_table(std::move(entries));
}

void allow_dropped(framework::ApplicationHandle& app, const framework::DragDropEvent& event) {
  auto facility = app.try_state<fs::FsFacility>();
  // Drops that arrive before a successful setup are ignored.
  if (!facility) return;
  for (const auto& path : event.paths) facility->allow_dropped(path);
}

}  // namespace

Result<framework::Plugin> make_fs_plugin() {
  return framework::PluginBuilder(std::string{kPluginName})
      .command_handler(page_commands())
      .setup(setup)
      .on_drag_drop(allow_dropped)
      .build();
}

}  // namespace quillmar::plugins
