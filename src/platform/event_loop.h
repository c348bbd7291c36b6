#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "context/window_spec.h"
#include "platform/bridge_transport.h"
#include "platform/known_folders.h"
#include "platform/window.h"

namespace quillmar::platform {

struct WindowIcon {
  std::span<const std::uint8_t> rgba;  // referenced, not copied: must outlive the window
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct UserScript {
  std::string source;
  bool all_frames = false;  // otherwise the top-level document only
};

// How the framework wants each web view set up.
struct WebViewOptions {
  std::vector<UserScript> scripts;  // injected at document start, in order
  BridgeRequestHandler on_bridge_request;
  // The value the page bridge script sends in kBridgeTokenHeader; unknown to page scripts.
  std::string bridge_token;
  std::function<void(const std::string& window_label, std::vector<std::filesystem::path>)>
      on_drag_drop;
  std::function<void(const std::string& window_label)> on_window_destroyed;
  // The web engine of a window failed after the window was made (an engine that starts
  // asynchronously reports here what it could not report from create_window).
  std::function<void(const std::string& window_label, const Error& error)> on_engine_failed;
  // Names the application's own folders; an engine that keeps data on disk keeps it there.
  FolderIdentity folders;
  // A root certificate (PEM) trusted besides the system's; empty trusts nothing extra.
  std::string extra_root_pem;
};

// The main thread's event loop and the windows on it.
class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Calls `on_ready` once the loop runs, then serves events until an exit is requested; returns
  // the requested exit code.
  virtual int run(std::function<void()> on_ready) = 0;
  // Runs `task` on the main thread; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  virtual bool is_main_thread() const = 0;
  // False when the loop is not running, so the request cannot be delivered.
  virtual bool request_exit(int code) = 0;

  virtual Result<std::unique_ptr<Window>> create_window(const context::WindowSpec& spec,
                                                        const WindowIcon* icon,
                                                        const WebViewOptions& options) = 0;
};

// The backend's loop on the calling thread; fails when no display can be opened.
Result<std::unique_ptr<EventLoop>> create_event_loop();

// Resolves the folder the program's resources lie in, when there is one.
std::optional<std::filesystem::path> resource_folder();

}  // namespace quillmar::platform
