// The Win32 window around a web engine of the test's own, which stands where the WebView2 host
// stands: it records what the window asks of it, and like the real engine it puts a child
// window of its own into the window, with a drop target of its own registered on it.
#include "platform/win32/window_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/drop_target_win32.h"
#include "support/result_matchers.h"
#include "unit/win32/file_drag_data.h"

namespace quillmar::platform::win32 {
namespace {

namespace stdfs = std::filesystem;

// What the engine of the window under test saw.
struct EngineRecord {
  int focus_calls = 0;
  std::vector<RECT> fits;
  HWND own_window = nullptr;
  IDropTarget* own_drop_target = nullptr;
  std::function<void()> windows_ready;
};

constexpr const wchar_t* kEngineWindowClass = L"QuillmarTestEngineWindow";

// The record of the window being made; the tests make one window at a time.
EngineRecord* current_record = nullptr;

class RecordingEngine final : public WebEngine {
 public:
  explicit RecordingEngine(EngineRecord& record) : record_(record) {}

  void fit(const RECT& client_area) override { record_.fits.push_back(client_area); }
  void set_visible(bool) override {}
  void parent_moved() override {}
  void focus() override { ++record_.focus_calls; }
  std::string uri() const override { return ""; }
  void evaluate_script(const std::string&) override {}
  void toggle_devtools() override {}
  void close() override {}
  const std::optional<Result<void>>& start() const override { return started_; }

 private:
  EngineRecord& record_;
  std::optional<Result<void>> started_{std::in_place};
};

}  // namespace

Result<std::unique_ptr<WebEngine>> attach_web_engine(const WebEngineRequest& request) {
  EngineRecord& record = *current_record;
  // Not a static control: those let the pointer through to the parent.
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kEngineWindowClass;
  RegisterClassW(&window_class);
  RECT client{};
  GetClientRect(request.parent, &client);
  record.own_window =
      CreateWindowExW(0, kEngineWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                      client.bottom, request.parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  RegisterDragDrop(record.own_window, record.own_drop_target);
  record.windows_ready = request.on_windows_ready;
  return std::unique_ptr<WebEngine>(std::make_unique<RecordingEngine>(record));
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A user who lets go of the button at once, over whatever lies under the pointer.
class DropAtOnce final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *out = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return ++queries_ > 1 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int queries_ = 0;
};

#pragma GCC diagnostic pop

void pump_messages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class WindowWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    engine_target_ =
        FileDropTarget::make([this](std::vector<stdfs::path>) { ++drops_on_the_engine_; });
    record_.own_drop_target = engine_target_;
    current_record = &record_;
    spec_.label = "main";
    spec_.title = "Window test";
    spec_.width = 640;
    spec_.height = 480;
    options_.on_drag_drop = [this](const std::string& label, std::vector<stdfs::path> paths) {
      drops_.push_back({label, std::move(paths)});
    };
  }
  void TearDown() override {
    window_.reset();
    current_record = nullptr;
    engine_target_->Release();
    OleUninitialize();
  }

  void open() {
    auto made = WindowWin32::create(spec_, nullptr, options_);
    ASSERT_THAT(made, IsOk());
    window_ = std::move(*made);
  }
  HWND handle() const { return FindWindowW(L"QuillmarWindow", L"Window test"); }

  struct Drop {
    std::string label;
    std::vector<stdfs::path> paths;
  };

  context::WindowSpec spec_;
  WebViewOptions options_;
  EngineRecord record_;
  FileDropTarget* engine_target_ = nullptr;
  std::vector<Drop> drops_;
  int drops_on_the_engine_ = 0;
  std::unique_ptr<WindowWin32> window_;
};

TEST_F(WindowWin32Test, KeyboardFocusIsForwardedToTheEngine) {
  spec_.visible = false;
  open();
  ASSERT_NE(handle(), nullptr);
  // The engine's windows arrive while the window is not active: nothing to forward yet.
  record_.windows_ready();
  EXPECT_EQ(record_.focus_calls, 0);

  ShowWindow(handle(), SW_SHOWNORMAL);
  SetForegroundWindow(handle());
  SetFocus(handle());
  EXPECT_EQ(GetFocus(), handle());
  EXPECT_GE(record_.focus_calls, 1);  // WM_SETFOCUS

  int before = record_.focus_calls;
  record_.windows_ready();  // a later engine, while the window is active
  EXPECT_EQ(record_.focus_calls, before + 1);
}

TEST_F(WindowWin32Test, ADpiChangeTakesTheSuggestedRectangleAndRefitsTheEngine) {
  open();
  RECT suggested{40, 30, 40 + 960, 30 + 720};
  SendMessageW(handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  GetWindowRect(handle(), &now);
  EXPECT_EQ(now.left, suggested.left);
  EXPECT_EQ(now.top, suggested.top);
  EXPECT_EQ(now.right, suggested.right);
  EXPECT_EQ(now.bottom, suggested.bottom);
  RECT client{};
  GetClientRect(handle(), &client);
  ASSERT_FALSE(record_.fits.empty());
  EXPECT_EQ(record_.fits.back().right, client.right);
  EXPECT_EQ(record_.fits.back().bottom, client.bottom);
  EXPECT_EQ(window_->inner_size().width, static_cast<std::uint32_t>(client.right));
  EXPECT_EQ(window_->scale_factor(), GetDpiForWindow(handle()) / 96.0);
}

// A real drag through the system's drag loop, let go over the engine's window.
TEST_F(WindowWin32Test, FilesDroppedOnThePageReachTheDragAndDropHandlerWhenEnabled) {
  std::vector<stdfs::path> paths{L"C:\\dropped\\one.txt", L"C:\\dropped\\folder"};
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "dragDropEnabled" : "drag and drop disabled");
    spec_.drag_drop_enabled = enabled;
    drops_.clear();
    drops_on_the_engine_ = 0;
    open();
    record_.windows_ready();
    pump_messages();
    POINT over{20, 20};
    ClientToScreen(record_.own_window, &over);
    ASSERT_TRUE(SetCursorPos(over.x, over.y));
    pump_messages();
    ASSERT_EQ(WindowFromPoint(over), record_.own_window);

    testing::OneFormatData data(CF_HDROP, testing::file_drop_list(paths));
    DropAtOnce user;
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(DoDragDrop(&data, &user, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect),
              DRAGDROP_S_DROP);
    if (enabled) {
      EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY});
      ASSERT_EQ(drops_.size(), 1u);
      EXPECT_EQ(drops_[0].label, "main");
      EXPECT_EQ(drops_[0].paths, paths);
      EXPECT_EQ(drops_on_the_engine_, 0);
    } else {
      // The engine keeps its own target and takes the drop itself.
      EXPECT_TRUE(drops_.empty());
      EXPECT_EQ(drops_on_the_engine_, 1);
      RevokeDragDrop(record_.own_window);
    }
    window_.reset();
    record_ = EngineRecord{};
    record_.own_drop_target = engine_target_;
  }
}

// The drop list the window's own WM_DROPFILES carries reaches the same handler.
TEST_F(WindowWin32Test, FilesDroppedOnTheWindowReachTheDragAndDropHandler) {
  open();
  std::vector<stdfs::path> paths{L"C:\\dropped\\\u7b14\u8bb0.txt", L"C:\\dropped"};
  HGLOBAL memory = testing::file_drop_list(paths);
  SendMessageW(handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  ASSERT_EQ(drops_.size(), 1u);
  EXPECT_EQ(drops_[0].label, "main");
  EXPECT_EQ(drops_[0].paths, paths);
}

}  // namespace
}  // namespace quillmar::platform::win32
