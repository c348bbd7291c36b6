/*
 * Assembles an Application from what the Builder collected. build makes the core without a loop,
 * runs the loop factory and attaches its loop. It then adds the built-in groups after the user's
 * plugins and stores the process arguments, the channel data table and the resource table as
 * managed state. Last it adds the channel plugin, prepares the webview runtime and runs each
 * plugin's setup in order. The first failure ends the build with that error.
 */
#include "framework/builder.h"

#include "framework/application.h"
#include "framework/application_core.h"
#include "framework/builtin/builtin_groups.h"
#include "framework/channel_data.h"
#include "framework/process_arguments.h"
#include "framework/resource_table.h"
#include "platform/process.h"
#include "platform/webview_runtime.h"

namespace quillmar::framework {
namespace {

// The fixed-runtime install mode points the engine at a runtime shipped beside the program.
Result<void> prepare_webview_runtime(const context::WebviewInstallMode& mode) {
  // Any other install mode leaves the engine to find its runtime itself.
  if (mode.kind != context::WebviewInstallKind::fixed_runtime) return {};
  auto folder = platform::resource_folder();
  // With no resource folder there is nothing to point at, and the build goes on.
  if (!folder) return {};
  return platform::use_fixed_webview_runtime(*folder / mode.fixed_runtime_path);
}

Result<void> initialize_plugins(ApplicationHandle& handle) {
  const auto& settings = handle.context().config.plugins;
  for (const auto& plugin : handle.plugins()) {
    auto section = settings.find(plugin->name());
    // A plugin with no config section gets a null JSON value.
    const nlohmann::json empty;
    auto result = plugin->setup(handle, section == settings.end() ? empty : section->second);
    // The first failing plugin stops the loop, so later plugins are never set up, and the error
    // names the failing plugin.
    if (!result) {
      return fail(
          ErrorKind::plugin_initialization,
          "failed to initialize plugin `" + plugin->name() + "`: " + result.error().message());
    }
  }
  return {};
}

}  // namespace

// The platform's loop factory is the default until event_loop() replaces it.
Builder::Builder() : event_loop_(platform::create_event_loop) {}

Builder& Builder::plugin(Plugin plugin) {
  plugins_.register_plugin(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::event_loop(EventLoopFactory factory) {
  event_loop_ = std::move(factory);
  return *this;
}

Result<Application> Builder::build(context::ApplicationContext context) && {
  // The core starts without a loop; the factory runs next, and an error from it ends the build.
  auto core = std::make_shared<ApplicationCore>(std::move(context), std::move(plugins_), nullptr);
  auto loop = event_loop_();
  if (!loop) return std::unexpected(loop.error());
  core->attach_loop(std::move(*loop));
  // Built-in groups are registered after the user's plugins, so under the replace-by-name rule a
  // user plugin with the same name is removed.
  for (auto& group : builtin_groups()) core->plugins_for_build().register_plugin(std::move(group));
  ApplicationHandle handle(core);
  // Stored now so a later restart can start the program with the same arguments.
  handle.manage(ProcessArguments{platform::process_arguments()});
  handle.manage(std::make_shared<ChannelDataTable>());
  handle.manage(std::make_shared<ResourceTable>());
  // The channel plugin is added after the ChannelDataTable it reads from is managed.
  core->plugins_for_build().register_plugin(channel_plugin());
  if (auto prepared = prepare_webview_runtime(core->context().config.bundle.webview_install_mode);
      !prepared) {
    return std::unexpected(prepared.error());
  }
  if (auto initialized = initialize_plugins(handle); !initialized) {
    return std::unexpected(initialized.error());
  }
  // The setup hook is kept for run(), which calls it once the windows exist.
  return Application(std::move(core), std::move(setup_));
}

}  // namespace quillmar::framework
