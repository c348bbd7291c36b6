#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "context/window_spec.h"
#include "platform/event_loop.h"

namespace quillmar::platform::win32 {

// The web view a Win32 window hosts in its client area. Used on the main thread only.
class WebEngine {
 public:
  virtual ~WebEngine() = default;

  virtual void fit(const RECT& client_area) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void parent_moved() = 0;
  // Gives the page the keyboard focus.
  virtual void focus() = 0;
  // How the start ended: ready once the window's address is on its way, or the failure;
  // empty while the engine is still starting (it starts while the message loop runs).
  virtual const std::optional<Result<void>>& start() const = 0;
  virtual std::string uri() const = 0;
  virtual void evaluate_script(const std::string& script) = 0;
  virtual void toggle_devtools() = 0;
  // Shuts the web view down while its parent window still exists.
  virtual void close() = 0;
};

struct WebEngineRequest {
  HWND parent = nullptr;
  std::string window_label;
  const context::WindowSpec* spec = nullptr;
  const WebViewOptions* options = nullptr;  // outlives the engine: the window owns it
  // Called on the main thread once the engine's own child windows exist (possibly before
  // attach_web_engine returns); never after close().
  std::function<void()> on_windows_ready;
};

// Starts the web view in `request.parent`; it navigates to the window's address once ready. A
// failure after the start is over goes to `options->on_engine_failed`. The program links one
// definition: WebView2 in the product, none in a test-hooks variant.
Result<std::unique_ptr<WebEngine>> attach_web_engine(const WebEngineRequest& request);

}  // namespace quillmar::platform::win32
