/*
 * Provides the "__channel__" plugin, whose fetch command gives a page bytes held in the
 * ChannelDataTable. The bytes are found by a channel id and a data id sent as request headers.
 */
#include <charconv>

#include "framework/builtin/builtin_groups.h"
#include "framework/channel_data.h"
#include "framework/command_table.h"

namespace quillmar::framework {
namespace {

// Parses the whole header as a decimal uint32, so a sign, trailing text or a value above
// 4294967295 gives nullopt.
std::optional<std::uint32_t> number_header(const Invocation& call, std::string_view name) {
  auto text = call.header(name);
  if (!text) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
  return value;
}

void fetch(const Invocation& call, Responder& responder) {
  auto channel = number_header(call, "quillmar-channel-id");
  auto data = number_header(call, "quillmar-channel-data-id");
  if (!channel || !data) {
    responder.error("missing Quillmar-Channel-Id or Quillmar-Channel-Data-Id header");
    return;
  }
  auto table = call.handle.try_state<ChannelDataTable>();
  // A missing table and a missing entry both lead to the same not-found error.
  auto bytes = table ? table->take(*channel, *data) : std::nullopt;
  if (!bytes) {
    responder.error("channel data not found");
    return;
  }
  // Answered as raw bytes, so the page receives application/octet-stream.
  responder.bytes(std::move(*bytes));
}

}  // namespace

Plugin channel_plugin() {
  return framework_plugin(PluginBuilder("__channel__")
                              .command_handler(command_table({
                                  {"fetch", RunsOn::main_thread, fetch},
                              })));
}

}  // namespace quillmar::framework
