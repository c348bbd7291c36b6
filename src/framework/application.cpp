/*
 * Runs the application. Inside the event loop it builds one set of webview options, creates each
 * configured window with the default icon, then calls the setup hook once. The options carry a
 * fresh bridge token and the page scripts in a fixed order. They also carry callbacks that route
 * bridge requests, drag-and-drop, window destruction and engine failure back through copies of the
 * ApplicationHandle. Any setup failure prints a line to standard error and ends the process with
 * the fatal exit code.
 */
#include "framework/application.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "framework/application_core.h"
#include "framework/bridge_dispatch.h"
#include "framework/bridge_token.h"
#include "scripts/page_scripts.h"

namespace quillmar::framework {
namespace {

[[noreturn]] void setup_failed(const std::string& text) {
  std::string line = "Failed to setup app: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  // fflush(nullptr) flushes every output stream; this is needed because std::_Exit ends the
  // process without flushing streams or running exit handlers.
  std::fflush(nullptr);
  std::_Exit(base::kFatalExitCode);
}

std::vector<platform::UserScript> page_scripts(const ApplicationHandle& handle,
                                               std::string_view bridge_token) {
  std::vector<platform::UserScript> scripts;
  // The bridge script comes first and is the only one flagged true; it is built with this option
  // set's bridge token.
  scripts.push_back({scripts::bridge_for(platform::bridge_base_address(), bridge_token), true});
  const auto& context = handle.context();
  if (context.config.app.global_script_interface) {
    scripts.push_back({std::string{scripts::global_interface}, false});
  }
  if (context.global_scripts) {
    for (const auto& script : *context.global_scripts) {
      scripts.push_back({std::string{script.source}, false});
    }
  }
  for (const auto& plugin : handle.plugins()) {
    if (plugin->page_script()) scripts.push_back({*plugin->page_script(), false});
  }
  return scripts;
}

platform::WebViewOptions webview_options(const ApplicationHandle& handle) {
  platform::WebViewOptions options;
  // One token is made here and shared by every window created from these options.
  options.bridge_token = new_bridge_token();
  options.scripts = page_scripts(handle, options.bridge_token);
  options.on_bridge_request = [handle](platform::BridgeHttpRequest request,
                                       platform::BridgeReply reply) {
    dispatch_bridge_request(handle, std::move(request), std::move(reply));
  };
  options.on_drag_drop = [handle](const std::string& window_label,
                                  std::vector<std::filesystem::path> paths) {
    DragDropEvent event{window_label, std::move(paths)};
    ApplicationHandle self = handle;
    for (const auto& plugin : handle.plugins()) plugin->drag_drop(self, event);
  };
  options.on_window_destroyed = [handle](const std::string& label) {
    auto& windows = handle.core().windows();
    // Drops the destroyed window from the core's list; once none remain, the application exits
    // with code 0.
    std::erase_if(windows, [&](const auto& window) { return window->label() == label; });
    if (windows.empty()) handle.exit(0);
  };
  options.on_engine_failed = [](const std::string&, const Error& error) {
    setup_failed(error.message());
  };
  options.folders = {
      handle.context().config.identifier, std::string{handle.context().package.package_name}, {}};
  options.extra_root_pem = std::string{handle.context().variant.extra_root_certificate};
  return options;
}

}  // namespace

void Application::run() {
  ApplicationHandle handle(core_);
  auto* loop = core_->loop();
  int code = loop->run([this, handle, loop]() mutable {
    auto options = webview_options(handle);
    const auto& context = handle.context();
    std::optional<platform::WindowIcon> icon;
    if (context.default_window_icon) {
      icon = platform::WindowIcon{context.default_window_icon->rgba,
                                  context.default_window_icon->width,
                                  context.default_window_icon->height};
    }
    for (const auto& spec : context.config.app.windows) {
      if (!spec.create) continue;
      auto window = loop->create_window(spec, icon ? &*icon : nullptr, options);
      if (!window) setup_failed(window.error().message());
      core_->windows().push_back(std::move(*window));
    }
    if (setup_) {
      // std::exchange clears setup_ before the call, so the hook runs at most once even if this
      // closure runs again.
      auto hook = std::exchange(setup_, nullptr);
      if (auto done = hook(handle); !done) {
        setup_failed("error encountered during setup hook: " + done.error().message());
      }
    }
  });
  finish_exit(handle, code);
}

}  // namespace quillmar::framework
