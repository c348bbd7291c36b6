/*
 * Builds a top-level window from a WindowSpec and hosts the web engine in its client area.
 * create() constructs the object, and open() creates the window with the default procedure. open()
 * then routes messages to handle() through the object pointer kept in the window's user data.
 * handle() keeps the engine sized, shown and focused with the window, and applies the spec's size
 * limits and closability. Dropped files arrive through WM_DROPFILES or through a drop target that
 * replaces the ones on the engine's child windows; both end in on_dropped. Teardown runs in
 * on_destroyed or the destructor, whichever comes first: each releases drop registrations before
 * closing the engine and clears the user data.
 */
#include "platform/win32/window_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"

namespace quillmar::platform::win32 {
namespace {

constexpr const wchar_t* kClassName = L"QuillmarWindow";
constexpr UINT kDefaultDpi = 96;

// Logical units to device pixels, rounded to nearest: 800 at 144 dpi gives 800 * 144 / 96 = 1200;
// 101 at 120 dpi gives 126.25, rounded to 126.
int physical(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / kDefaultDpi));
}

DWORD style_of(const context::WindowSpec& spec) {
  DWORD style = WS_CLIPCHILDREN;
  // Fullscreen or undecorated windows get no caption or system menu; the resizable, maximize and
  // minimize bits below are still added to either kind.
  if (spec.fullscreen || !spec.decorations) {
    style |= WS_POPUP;
  } else {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  }
  if (spec.resizable) style |= WS_THICKFRAME;
  if (spec.maximizable) style |= WS_MAXIMIZEBOX;
  if (spec.minimizable) style |= WS_MINIMIZEBOX;
  return style;
}

DWORD extended_style_of(const context::WindowSpec& spec) {
  // A tool window keeps the window off the taskbar; otherwise it is forced onto it.
  DWORD style = spec.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (spec.always_on_top) style |= WS_EX_TOPMOST;
  return style;
}

// The outer size of a window whose client area is `width` x `height` physical pixels.
SIZE outer_for_client(HWND window, int width, int height) {
  // Uses the styles the window has now and its own dpi, so the frame added matches the monitor it
  // is on.
  RECT rect{0, 0, width, height};
  AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)),
                           GetDpiForWindow(window));
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void register_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = kClassName;
  // Messages sent during CreateWindowExW go to the default procedure; open() swaps in window_proc
  // afterwards, once the object pointer is stored.
  window_class.lpfnWndProc = DefWindowProcW;
  RegisterClassExW(&window_class);  // fails harmlessly once the class exists
}

// A 32-bit icon from RGBA rows, top row first; the alpha channel is the mask.
IconHandle make_icon(const WindowIcon& icon) {
  // A zero size or fewer than width * height * 4 bytes gives no icon, so the copy loop below never
  // reads past rgba.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() < std::size_t{icon.width} * icon.height * 4) {
    return {};
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(icon.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(icon.height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return {};
  auto* out = static_cast<std::uint8_t*>(bits);
  // Swaps red and blue: a 32-bit DIB stores each pixel as blue, green, red, alpha.
  for (std::size_t i = 0; i < std::size_t{icon.width} * icon.height; ++i) {
    out[i * 4 + 0] = icon.rgba[i * 4 + 2];
    out[i * 4 + 1] = icon.rgba[i * 4 + 1];
    out[i * 4 + 2] = icon.rgba[i * 4 + 0];
    out[i * 4 + 3] = icon.rgba[i * 4 + 3];
  }
  // A monochrome bitmap row is padded to 16 bits, so width 20 takes 4 bytes per row. Left all
  // zero, the mask leaves transparency to the alpha channel.
  std::vector<std::uint8_t> mask_bits(((icon.width + 15) / 16) * 2 * icon.height, 0);
  HBITMAP mask = CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1,
                              mask_bits.data());
  ICONINFO parts{TRUE, 0, 0, mask, color};
  HICON handle = mask ? CreateIconIndirect(&parts) : nullptr;
  // CreateIconIndirect copies the bitmaps, so both are deleted here whether or not the icon was
  // made; a null handle gives an empty IconHandle.
  if (mask) DeleteObject(mask);
  DeleteObject(color);
  return IconHandle(handle);
}

// The work area leaves out the taskbar and is used for centering; fullscreen uses the whole
// monitor instead.
RECT work_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

RECT monitor_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcMonitor;
}

void place(HWND window, const context::WindowSpec& spec) {
  UINT dpi = GetDpiForWindow(window);
  // Fullscreen covers the monitor nearest the window and ignores the spec's size and position.
  if (spec.fullscreen) {
    RECT area = monitor_area_of(window);
    SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  SIZE outer = outer_for_client(window, physical(spec.width, dpi), physical(spec.height, dpi));
  RECT current{};
  GetWindowRect(window, &current);
  // Without centering or both coordinates given, the position CreateWindowExW chose is kept.
  int x = current.left, y = current.top;
  if (spec.center) {
    RECT area = work_area_of(window);
    // Example: a work area 1920 wide starting at 0 and an outer width of 1216 give x = (1920 -
    // 1216) / 2 = 352.
    x = area.left + (area.right - area.left - outer.cx) / 2;
    y = area.top + (area.bottom - area.top - outer.cy) / 2;
  } else if (spec.x && spec.y) {
    x = physical(*spec.x, dpi);
    y = physical(*spec.y, dpi);
  }
  // Only always_on_bottom changes the z-order; otherwise SWP_NOZORDER keeps it.
  HWND order = spec.always_on_bottom ? HWND_BOTTOM : nullptr;
  SetWindowPos(window, order, x, y, outer.cx, outer.cy,
               SWP_NOACTIVATE | (order ? 0u : static_cast<UINT>(SWP_NOZORDER)));
}

BOOL CALLBACK collect_window(HWND window, LPARAM windows) {
  // windows is the address of the vector take_drops_from_engine_windows passes in; returning TRUE
  // keeps the enumeration going.
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

int show_command(const context::WindowSpec& spec) {
  // Maximized wins over focus; an unfocused window is shown without taking activation.
  if (spec.maximized) return SW_SHOWMAXIMIZED;
  return spec.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
}

}  // namespace

WindowWin32::WindowWin32(const context::WindowSpec& spec, const WebViewOptions& options)
    : label_(spec.label), options_(options), spec_(spec) {}

// The constructor is private, so each window comes from here; if open() fails, dropping the
// unique_ptr runs the destructor over whatever open() made.
Result<std::unique_ptr<WindowWin32>> WindowWin32::create(const context::WindowSpec& spec,
                                                         const WindowIcon* icon,
                                                         const WebViewOptions& options) {
  std::unique_ptr<WindowWin32> window(new WindowWin32(spec, options));
  if (auto opened = window->open(spec, icon); !opened) return std::unexpected(opened.error());
  return window;
}

Result<void> WindowWin32::open(const context::WindowSpec& spec, const WindowIcon* icon) {
  register_window_class();
  window_ = CreateWindowExW(extended_style_of(spec), kClassName, to_utf16(spec.title).c_str(),
                            style_of(spec), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) {
    return fail(ErrorKind::window, "the window `" + label_ + "` could not be created (" +
                                       error_number(GetLastError()) + ")");
  }
  // The object pointer is stored before the procedure is swapped, so window_proc finds it from the
  // first message it sees.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowWin32::window_proc));
  // Greys out the system menu's close item; handle() also swallows WM_CLOSE for such windows.
  if (!spec.closable) EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_GRAYED);
  if (icon) icon_ = make_icon(*icon);
  // The same handle serves as big and small icon; icon_ keeps it alive as long as the window.
  if (icon_.get()) {
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
  }
  place(window_, spec);
  // DragAcceptFiles covers drops on the window itself; the drop target is registered later on the
  // engine's child windows, which receive drops on the page.
  if (spec.drag_drop_enabled) {
    DragAcceptFiles(window_, TRUE);
    drop_target_ = ComPtr<FileDropTarget>::adopt(FileDropTarget::make(
        [this](std::vector<std::filesystem::path> paths) { on_dropped(std::move(paths)); }));
  }

  // spec_ and options_ are members, so these pointers stay valid for the engine's life; the
  // callback captures this.
  WebEngineRequest request{window_, label_, &spec_, &options_,
                           [this] { on_engine_windows_ready(); }};
  auto engine = attach_web_engine(request);
  if (!engine) return std::unexpected(engine.error());
  engine_ = std::move(*engine);
  // If the engine's windows became ready inside attach_web_engine, the callback ran while engine_
  // was still empty and returned early; it runs again now that engine_ is set.
  if (engine_windows_ready_) on_engine_windows_ready();
  if (spec.visible) ShowWindow(window_, show_command(spec));
  RECT client{};
  GetClientRect(window_, &client);
  // Fitted after showing, because showing maximized changes the client area.
  engine_->fit(client);
  return {};
}

WindowWin32::~WindowWin32() {
  // Detached in every case, even when the window is already gone.
  if (drop_target_) drop_target_->detach();
  // window_ is null when creation failed or on_destroyed already ran; both leave nothing more to
  // release.
  if (!window_) return;
  release_engine_windows();
  if (engine_) engine_->close();
  // Cleared before DestroyWindow, so the WM_DESTROY it sends reaches the default procedure and
  // on_window_destroyed is not called from here.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(std::exchange(window_, nullptr));
}

LRESULT CALLBACK WindowWin32::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<WindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // There is no object before open() stores it or after teardown clears it.
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT WindowWin32::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (engine_) {
        // The engine is hidden while minimized and refitted to the client area on every other size
        // change.
        engine_->set_visible(wparam != SIZE_MINIMIZED);
        RECT client{};
        GetClientRect(window_, &client);
        engine_->fit(client);
      }
      return 0;
    case WM_MOVE:
      if (engine_) engine_->parent_moved();
      return 0;
    case WM_SETFOCUS:
      // The engine does not take the keyboard by itself: without this, keys reach the page
      // only after a click into it.
      if (engine_) engine_->focus();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: the size the system suggests keeps the logical
      // size; WM_SIZE then fits the engine to the new client area.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      UINT dpi = GetDpiForWindow(window_);
      // A minimum given on one side only uses 0 for the other. Example: min_width 400 at 120 dpi
      // gives a 500-pixel client width, which outer_for_client widens by the frame.
      if (spec_.min_width || spec_.min_height) {
        SIZE outer = outer_for_client(window_, physical(spec_.min_width.value_or(0), dpi),
                                      physical(spec_.min_height.value_or(0), dpi));
        limits->ptMinTrackSize = {outer.cx, outer.cy};
      }
      // A missing maximum side uses 0x7fff pixels, which leaves that side practically unbound.
      if (spec_.max_width || spec_.max_height) {
        SIZE outer =
            outer_for_client(window_, spec_.max_width ? physical(*spec_.max_width, dpi) : 0x7fff,
                             spec_.max_height ? physical(*spec_.max_height, dpi) : 0x7fff);
        limits->ptMaxTrackSize = {outer.cx, outer.cy};
      }
      return 0;
    }
    case WM_CLOSE:
      // Returning 0 swallows the close; break lets DefWindowProcW destroy the window.
      if (!spec_.closable) return 0;
      break;
    case WM_DROPFILES:
      on_dropped_files(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_DESTROY:
      // Returns at once, because no member may be touched after this call.
      on_destroyed();  // may delete this
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void WindowWin32::on_dropped_files(HDROP drop) {
  // Paths are copied out before DragFinish frees the drop handle, and the callback runs only after
  // that.
  auto paths = dropped_paths(drop);
  DragFinish(drop);
  on_dropped(std::move(paths));
}

void WindowWin32::on_dropped(std::vector<std::filesystem::path> paths) {
  // Empty lists and a missing callback are dropped silently.
  if (!paths.empty() && options_.on_drag_drop) options_.on_drag_drop(label_, std::move(paths));
}

// The engine's windows exist now (this may run before attach_web_engine returned, when the
// engine is not kept yet; open() then calls it again).
void WindowWin32::on_engine_windows_ready() {
  // Recorded first, so open() can rerun this when engine_ was not yet kept.
  engine_windows_ready_ = true;
  if (!engine_ || !window_) return;
  take_drops_from_engine_windows();
  // The page gets focus only when this window is active, so a window opened in the background does
  // not take the keyboard.
  if (GetActiveWindow() == window_) engine_->focus();
}

// The engine's windows register a drop target of their own, so a drop on the page never
// reaches WM_DROPFILES here: ours replaces theirs.
void WindowWin32::take_drops_from_engine_windows() {
  if (!drop_target_) return;
  std::vector<HWND> children;
  // Every descendant is collected, not only direct children.
  EnumChildWindows(window_, collect_window, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    // Windows already registered are skipped, so repeat calls touch only new child windows.
    if (std::ranges::find(drop_windows_, child) != drop_windows_.end()) continue;
    // The old registration is revoked first because RegisterDragDrop fails on a window that
    // already has one; a child whose registration fails is not recorded.
    RevokeDragDrop(child);
    if (SUCCEEDED(RegisterDragDrop(child, drop_target_.get()))) drop_windows_.push_back(child);
  }
}

// Registrations are undone before the engine destroys its windows.
void WindowWin32::release_engine_windows() {
  // The list is emptied before the loop; IsWindow skips children the engine already destroyed.
  for (HWND child : std::exchange(drop_windows_, {})) {
    if (IsWindow(child)) RevokeDragDrop(child);
  }
}

void WindowWin32::on_destroyed() {
  // The web view goes while its parent still exists; then nothing here touches the window.
  release_engine_windows();
  if (drop_target_) drop_target_->detach();
  if (engine_) engine_->close();
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
  // Callback and label are copied to locals because the callback may delete this object, and its
  // members with it.
  auto destroyed = options_.on_window_destroyed;
  auto label = label_;
  if (destroyed) destroyed(label);
}

std::string WindowWin32::title() const {
  if (!window_) return "";
  int length = GetWindowTextLengthW(window_);
  // One extra character for the terminating zero; the text is then cut to what was copied, which
  // can be shorter.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return to_utf8(text);
}

bool WindowWin32::is_maximized() const {
  return window_ && IsZoomed(window_);
}
bool WindowWin32::is_visible() const {
  return window_ && IsWindowVisible(window_);
}
bool WindowWin32::is_focused() const {
  return window_ && GetForegroundWindow() == window_;
}
bool WindowWin32::is_decorated() const {
  // WS_CAPTION is two style bits, so both must be set.
  return window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}
bool WindowWin32::is_resizable() const {
  return window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_THICKFRAME) != 0;
}

double WindowWin32::scale_factor() const {
  // Example: 144 dpi gives 1.5; with no window, 1.0.
  return window_ ? static_cast<double>(GetDpiForWindow(window_)) / kDefaultDpi : 1.0;
}

PhysicalSize WindowWin32::inner_size() const {
  RECT rect{};
  if (!window_ || !GetClientRect(window_, &rect)) return {};
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

PhysicalSize WindowWin32::outer_size() const {
  RECT rect{};
  if (!window_ || !GetWindowRect(window_, &rect)) return {};
  return {static_cast<std::uint32_t>(rect.right - rect.left),
          static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

PhysicalPosition WindowWin32::inner_position() const {
  // The client area's top-left corner in screen coordinates, inside the frame and caption.
  POINT origin{0, 0};
  if (!window_ || !ClientToScreen(window_, &origin)) return {};
  return {origin.x, origin.y};
}

PhysicalPosition WindowWin32::outer_position() const {
  RECT rect{};
  if (!window_ || !GetWindowRect(window_, &rect)) return {};
  return {rect.left, rect.top};
}

std::string WindowWin32::theme() const {
  // Starts at 1, so an unreadable value counts as light.
  DWORD light = 1;
  DWORD size = sizeof light;
  RegGetValueW(HKEY_CURRENT_USER,
               L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return light == 0 ? "dark" : "light";
}

void WindowWin32::toggle_maximize() {
  if (!window_) return;
  ShowWindow(window_, IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
}

// The web view fills the client area.
PhysicalSize WindowWin32::webview_size() const {
  return inner_size();
}
// Zero: the web view sits at the client area's origin.
PhysicalPosition WindowWin32::webview_position() const {
  return {};
}

void WindowWin32::toggle_devtools() {
  if (engine_) engine_->toggle_devtools();
}

std::string WindowWin32::webview_uri() const {
  return engine_ ? engine_->uri() : std::string{};
}

void WindowWin32::evaluate_script(const std::string& script) {
  if (engine_) engine_->evaluate_script(script);
}

// Hands out the engine's own start state.
const std::optional<Result<void>>& WindowWin32::engine_start() const {
  return engine_->start();
}

}  // namespace quillmar::platform::win32
