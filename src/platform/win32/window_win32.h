#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/win32/drop_target_win32.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/window_win32_web_engine.h"
#include "platform/window.h"

namespace quillmar::platform::win32 {

// An icon made from the program's RGBA pixels; destroyed with the window. Move-only.
class IconHandle {
 public:
  IconHandle() = default;
  explicit IconHandle(HICON icon) : icon_(icon) {}
  IconHandle(IconHandle&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  IconHandle& operator=(IconHandle&& other) noexcept {
    if (this != &other) {
      reset();
      icon_ = std::exchange(other.icon_, nullptr);
    }
    return *this;
  }
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  ~IconHandle() { reset(); }

  HICON get() const { return icon_; }
  void reset() {
    if (auto* icon = std::exchange(icon_, nullptr)) DestroyIcon(icon);
  }

 private:
  HICON icon_ = nullptr;
};

// A top-level Win32 window made from a WindowSpec, with the web engine in its client area.
class WindowWin32 final : public Window {
 public:
  // Makes the window; the engine is attached by attach().
  static Result<std::unique_ptr<WindowWin32>> create(const context::WindowSpec& spec,
                                                     const WindowIcon* icon,
                                                     const WebViewOptions& options);
  ~WindowWin32() override;

  const std::string& label() const override { return label_; }
  const std::string& webview_label() const override { return label_; }

  std::string title() const override;
  bool is_maximized() const override;
  bool is_visible() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  double scale_factor() const override;
  std::string theme() const override;
  void toggle_maximize() override;

  PhysicalSize webview_size() const override;
  PhysicalPosition webview_position() const override;
  void toggle_devtools() override;
  std::string webview_uri() const override;
  void evaluate_script(const std::string& script) override;

  // How its web engine's start ended; empty while it is still starting.
  const std::optional<Result<void>>& engine_start() const;

 private:
  WindowWin32(const context::WindowSpec& spec, const WebViewOptions& options);

  Result<void> open(const context::WindowSpec& spec, const WindowIcon* icon);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void on_dropped_files(HDROP drop);
  void on_dropped(std::vector<std::filesystem::path> paths);
  void on_engine_windows_ready();
  void take_drops_from_engine_windows();
  void release_engine_windows();
  void on_destroyed();

  std::string label_;
  WebViewOptions options_;
  context::WindowSpec spec_;
  HWND window_ = nullptr;
  IconHandle icon_;
  std::unique_ptr<WebEngine> engine_;
  bool engine_windows_ready_ = false;
  // Present when the window takes dropped files; registered on the engine's windows.
  ComPtr<FileDropTarget> drop_target_;
  std::vector<HWND> drop_windows_;
};

}  // namespace quillmar::platform::win32
