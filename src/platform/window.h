/*
 * Declares the backend-neutral window interface each platform implements, with the pixel size and
 * position types its queries return.
 */
#pragma once

#include <cstdint>
#include <string>

namespace quillmar::platform {

// Device pixels; WindowWin32 fills them from the client or window rectangle, and leaves both zero
// when there is no window.
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Signed, since screen positions left of or above the primary monitor are negative.
struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// One native window holding one web view. Used on the main thread only.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual const std::string& webview_label() const = 0;

  virtual std::string title() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  // Device pixels per logical unit; 1.0 at the default density.
  virtual double scale_factor() const = 0;
  virtual std::string theme() const = 0;  // "light" or "dark"
  virtual void toggle_maximize() = 0;

  virtual PhysicalSize webview_size() const = 0;
  virtual PhysicalPosition webview_position() const = 0;
  virtual void toggle_devtools() = 0;
  virtual std::string webview_uri() const = 0;
  virtual void evaluate_script(const std::string& script) = 0;
};

}  // namespace quillmar::platform
