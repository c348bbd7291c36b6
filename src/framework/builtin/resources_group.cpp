/*
 * Registers the "resources" plugin with one command, "close". It reads a resource id from the
 * arguments, closes that id in the managed ResourceTable, and answers null on success or passes on
 * the table's error.
 */
#include "framework/builtin/builtin_groups.h"
#include "framework/command_table.h"
#include "framework/invalid_args.h"
#include "framework/resource_table.h"

namespace quillmar::framework {
namespace {

Result<ResourceId> rid_argument(const Invocation& call) {
  const auto& args = call.args();
  auto found = args.find("rid");
  // Accepts unsigned integers and non-negative signed integers. Negative, float, text or missing
  // ids fail before get<ResourceId> runs.
  bool counted =
      found != args.end() && (found->is_number_unsigned() ||
                              (found->is_number_integer() && found->get<std::int64_t>() >= 0));
  if (!counted) {
    return invalid_args({"rid", call.command, "a resource id"});
  }
  return found->get<ResourceId>();
}

Result<nlohmann::json> close(const Invocation& call) {
  auto rid = rid_argument(call);
  if (!rid) return std::unexpected(rid.error());
  auto closed = call.handle.state<ResourceTable>().close(*rid);
  if (!closed) return std::unexpected(closed.error());
  // A null JSON value is the success answer.
  return nullptr;
}

}  // namespace

Plugin resources_group() {
  return framework_plugin(PluginBuilder("resources")
                              .command_handler(command_table({
                                  {"close", RunsOn::main_thread, close},
                              })));
}

}  // namespace quillmar::framework
