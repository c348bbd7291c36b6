/*
 * Registers the "window" and "webview" plugins, whose commands read or toggle a platform::Window
 * on the main thread. Most commands go through on_window. It picks the target window from an
 * optional "label" argument or else the caller's own window, fails with a window error when no
 * window has that label, and turns the query's result into JSON. The two list commands walk all of
 * the handle's windows instead. size_json and position_json give sizes a {width, height} shape and
 * positions an {x, y} shape.
 */
#include "framework/builtin/builtin_groups.h"
#include "framework/command_table.h"
#include "platform/window.h"

namespace quillmar::framework {
namespace {

using WindowQuery = std::function<nlohmann::json(platform::Window&)>;

nlohmann::json size_json(platform::PhysicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}

nlohmann::json position_json(platform::PhysicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

// The window named by the "label" argument, or the calling one.
Result<platform::Window*> target_window(const Invocation& call) {
  const auto& args = call.args();
  // The calling window's label is the default. A "label" that is not text is ignored rather than
  // rejected.
  std::string label = call.window_label;
  if (auto found = args.find("label"); found != args.end() && found->is_string()) {
    label = found->get<std::string>();
  }
  auto* window = call.handle.window(label);
  if (!window) return fail(ErrorKind::window, "window not found");
  return window;
}

// Turns a query on a window into a command that takes the Invocation, so each table entry only
// says what to read from or do to the window.
auto on_window(WindowQuery query) {
  return [query = std::move(query)](const Invocation& call) -> Result<nlohmann::json> {
    auto window = target_window(call);
    if (!window) return std::unexpected(window.error());
    // Dereferenced twice because the Result holds a Window pointer, which target_window has
    // already checked is not null.
    return query(**window);
  };
}

}  // namespace

Plugin window_group() {
  using W = platform::Window;
  // The lambdas state nlohmann::json as their return type so that booleans and texts convert to
  // the type WindowQuery expects.
  return framework_plugin(PluginBuilder("window").command_handler(command_table({
      {"title", RunsOn::main_thread, on_window([](W& w) -> nlohmann::json { return w.title(); })},
      {"is_maximized", RunsOn::main_thread,
       on_window([](W& w) -> nlohmann::json { return w.is_maximized(); })},
      {"is_visible", RunsOn::main_thread,
       on_window([](W& w) -> nlohmann::json { return w.is_visible(); })},
      {"is_focused", RunsOn::main_thread,
       on_window([](W& w) -> nlohmann::json { return w.is_focused(); })},
      {"is_decorated", RunsOn::main_thread,
       on_window([](W& w) -> nlohmann::json { return w.is_decorated(); })},
      {"is_resizable", RunsOn::main_thread,
       on_window([](W& w) -> nlohmann::json { return w.is_resizable(); })},
      {"inner_size", RunsOn::main_thread,
       on_window([](W& w) { return size_json(w.inner_size()); })},
      {"outer_size", RunsOn::main_thread,
       on_window([](W& w) { return size_json(w.outer_size()); })},
      {"inner_position", RunsOn::main_thread,
       on_window([](W& w) { return position_json(w.inner_position()); })},
      {"outer_position", RunsOn::main_thread,
       on_window([](W& w) { return position_json(w.outer_position()); })},
      {"scale_factor", RunsOn::main_thread,
       on_window([](W& w) -> nlohmann::json { return w.scale_factor(); })},
      {"theme", RunsOn::main_thread, on_window([](W& w) -> nlohmann::json { return w.theme(); })},
      {"internal_toggle_maximize", RunsOn::main_thread, on_window([](W& w) -> nlohmann::json {
         // Toggle commands answer null once the toggle call returns.
         w.toggle_maximize();
         return nullptr;
       })},
      {"get_all_windows", RunsOn::main_thread,
       [](const Invocation& call) -> Result<nlohmann::json> {
         auto labels = nlohmann::json::array();
         // Labels are listed in the order call.handle.windows() gives the windows.
         for (auto* window : call.handle.windows()) labels.push_back(window->label());
         return labels;
       }},
  })));
}

Plugin webview_group() {
  using W = platform::Window;
  return framework_plugin(PluginBuilder("webview").command_handler(command_table({
      {"get_all_webviews", RunsOn::main_thread,
       [](const Invocation& call) -> Result<nlohmann::json> {
         auto list = nlohmann::json::array();
         for (auto* window : call.handle.windows()) {
           // Each entry pairs a window's web view label with that window's label, under the keys
           // "label" and "windowLabel".
           list.push_back({{"label", window->webview_label()}, {"windowLabel", window->label()}});
         }
         return list;
       }},
      {"webview_size", RunsOn::main_thread,
       on_window([](W& w) { return size_json(w.webview_size()); })},
      {"webview_position", RunsOn::main_thread,
       on_window([](W& w) { return position_json(w.webview_position()); })},
      {"internal_toggle_devtools", RunsOn::main_thread, on_window([](W& w) -> nlohmann::json {
         w.toggle_devtools();
         return nullptr;
       })},
  })));
}

}  // namespace quillmar::framework
