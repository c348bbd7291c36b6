/*
 * Provides the built-in "app" group: three main-thread commands that answer the product name, the
 * configured version and the framework's own version string as JSON.
 */
#include "context/application_context.h"
#include "framework/builtin/builtin_groups.h"
#include "framework/command_table.h"

namespace quillmar::framework {
namespace {

// Returned unchanged by framework_version and independent of the application's configured version.
constexpr std::string_view kFrameworkVersion = "1.0.0";

}  // namespace

Plugin app_group() {
  return framework_plugin(PluginBuilder("app").command_handler(command_table({
      {"name", RunsOn::main_thread,
       [](const Invocation& call) -> Result<nlohmann::json> {
         return call.handle.context().package.product_name;
       }},
      {"version", RunsOn::main_thread,
       [](const Invocation& call) -> Result<nlohmann::json> {
         return call.handle.context().config.version;
       }},
      {"framework_version", RunsOn::main_thread,
       [](const Invocation&) -> Result<nlohmann::json> { return std::string{kFrameworkVersion}; }},
  })));
}

}  // namespace quillmar::framework
