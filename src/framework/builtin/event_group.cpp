/*
 * Implements the built-in "event" group. Pages register listeners by event name, and emits run the
 * page callbacks of matching listeners. The listener list is managed state made on first use and
 * touched only by these main-thread commands. listen records the calling webview and an optional
 * target label and returns a fresh id; unlisten removes a listener by event and id. emit reaches
 * every listener of the event, while emit_to filters them by target.
 */
#include <map>
#include <mutex>

#include "framework/builtin/builtin_groups.h"
#include "framework/command_table.h"
#include "framework/invalid_args.h"
#include "framework/page_callback.h"
#include "platform/window.h"

namespace quillmar::framework {
namespace {

struct Listener {
  // Taken from next_id, and the page passes it back to unlisten.
  std::uint64_t id;
  std::string event;
  std::string webview_label;          // where the page's handler lives
  std::optional<std::string> target;  // only events sent to this label, when set
  // The page's callback number, passed to callback_script with the event, id and payload.
  std::uint64_t handler;
};

// The page's event listeners; managed state, touched on the main thread.
struct EventListeners {
  // Starts at 1 and only grows, so an id is never reused after unlisten.
  std::uint64_t next_id = 1;
  std::vector<Listener> listeners;
};

// Accepts "main" or {"label": "main"}; anything else gives no label.
std::optional<std::string> target_label(const nlohmann::json& target) {
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object() && target.contains("label") && target["label"].is_string()) {
    return target["label"].get<std::string>();
  }
  return std::nullopt;
}

EventListeners& listeners_of(const Invocation& call) {
  // manage returns false when the list already exists, so this makes the list once and otherwise
  // only fetches it.
  call.handle.manage(EventListeners{});
  return call.handle.state<EventListeners>();
}

void deliver(const Invocation& call, const std::string& event, const nlohmann::json& payload,
             const std::optional<std::string>& target) {
  for (const auto& listener : listeners_of(call).listeners) {
    if (listener.event != event) continue;
    // A targeted emit reaches a listener whose own target equals it, or whose webview label equals
    // it when it has none. For example, target "a" skips a listener targeted at "b".
    if (target && listener.target && *listener.target != *target) continue;
    if (target && !listener.target && listener.webview_label != *target) continue;
    auto* window = call.handle.window_of_webview(listener.webview_label);
    // A listener whose webview has no window is skipped but kept in the list.
    if (!window) continue;
    window->evaluate_script(callback_script(
        listener.handler, {{"event", event}, {"id", listener.id}, {"payload", payload}}));
  }
}

Result<nlohmann::json> listen(const Invocation& call) {
  auto event = text_argument(call, "event");
  if (!event) return std::unexpected(event.error());
  const auto& args = call.args();
  auto handler = args.find("handler");
  if (handler == args.end() || !handler->is_number_unsigned()) {
    return invalid_args({"handler", "listen", "a number"});
  }
  auto& state = listeners_of(call);
  auto id = state.next_id++;
  std::optional<std::string> target;
  // A target that is neither text nor an object with a text label leaves the listener untargeted.
  if (auto found = args.find("target"); found != args.end()) target = target_label(*found);
  state.listeners.push_back(
      {id, *event, call.webview_label, target, handler->get<std::uint64_t>()});
  return id;
}

Result<nlohmann::json> unlisten(const Invocation& call) {
  auto event = text_argument(call, "event");
  if (!event) return std::unexpected(event.error());
  const auto& args = call.args();
  auto id = args.find("eventId");
  if (id == args.end() || !id->is_number_unsigned()) {
    return invalid_args({"eventId", "unlisten", "a number"});
  }
  std::erase_if(listeners_of(call).listeners, [&](const Listener& l) {
    // Both event and id must match; a wrong event name leaves the listener in place, and finding
    // no match is not an error.
    return l.event == *event && l.id == id->get<std::uint64_t>();
  });
  return nullptr;
}

Result<nlohmann::json> emit(const Invocation& call) {
  auto event = text_argument(call, "event");
  if (!event) return std::unexpected(event.error());
  // A missing payload is sent as JSON null.
  deliver(call, *event, call.args().value("payload", nlohmann::json()), std::nullopt);
  return nullptr;
}

Result<nlohmann::json> emit_to(const Invocation& call) {
  auto event = text_argument(call, "event");
  if (!event) return std::unexpected(event.error());
  const auto& args = call.args();
  auto target = args.contains("target") ? target_label(args["target"]) : std::nullopt;
  // Without a usable target, the emit fails instead of reaching every listener.
  if (!target) return invalid_args({"target", "emit_to"});
  deliver(call, *event, args.value("payload", nlohmann::json()), target);
  return nullptr;
}

}  // namespace

// Every command runs on the main thread, where the listener list is kept.
Plugin event_group() {
  return framework_plugin(PluginBuilder("event").command_handler(command_table({
      {"listen", RunsOn::main_thread, listen},
      {"unlisten", RunsOn::main_thread, unlisten},
      {"emit", RunsOn::main_thread, emit},
      {"emit_to", RunsOn::main_thread, emit_to},
  })));
}

}  // namespace quillmar::framework
