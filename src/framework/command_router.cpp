/*
 * Routes one page command to a plugin. A key without "plugin:" fails as not found. Every other key
 * must pass the access gate, except the channel fetch key, which skips it. Next the body is
 * checked and the key is split into a plugin name and a command name. The plugin's handler then
 * gets an Invocation that carries the access entries that admitted the call. Each failure answers
 * the responder with an error and stops routing.
 */
#include "framework/command_router.h"

namespace quillmar::framework {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kChannelFetchKey = "plugin:__channel__|fetch";

}  // namespace

AccessGate AccessGate::of(const context::AccessAuthority& authority) {
  // Both lambdas capture the authority by reference, so the authority must outlive the gate.
  return AccessGate{[&authority](std::string_view key, std::string_view window,
                                 std::string_view webview, const context::CallerOrigin& origin) {
                      return authority.resolve(key, window, webview, origin);
                    },
                    [&authority] { return authority.has_app_catalogue(); }};
}

void route_command(const AccessGate& gate, const PluginSet& plugins, ApplicationHandle handle,
                   CommandCall call, Responder responder) {
  if (!call.key.starts_with(kPluginPrefix)) {
    // No application command exists, whether or not a catalogue would admit one.
    responder.error(command_not_found(call.key));
    return;
  }
  std::vector<context::AccessEntry> access;
  // The fetch key skips the access test, which leaves access empty for that call.
  if (call.key != kChannelFetchKey) {
    auto admitted = gate.resolve(call.key, call.window_label, call.webview_label, call.origin);
    if (!admitted) {
      responder.error(admitted.error().message());
      return;
    }
    access = std::move(*admitted);
  }
  // A faulty body is reported only after admission, so a caller that is denied sees the access
  // error instead.
  if (!call.body) {
    responder.error(call.body.error().message());
    return;
  }
  // "plugin:fs|read" gives the plugin "fs" and the command "read". A key with no "|" gives an
  // empty command name.
  std::string_view rest = std::string_view{call.key}.substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  std::string plugin_name{rest.substr(0, bar)};
  std::string command{bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1)};
  const Plugin* plugin = plugins.find(plugin_name);
  if (!plugin) {
    responder.error("plugin " + plugin_name + " not found");
    return;
  }
  plugin->handle(Invocation{std::move(command), std::move(*call.body), std::move(call.headers),
                            std::move(call.window_label), std::move(call.webview_label),
                            std::move(access), std::move(handle)},
                 std::move(responder));
}

}  // namespace quillmar::framework
