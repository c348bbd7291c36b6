// The product's web engine: Microsoft Edge WebView2, reached through a loader DLL beside the
// program or the runtime installed on the machine. The program never installs a runtime and
// never names a runtime folder of its own (the environment's own is honoured).
#include <memory>
#include <optional>
#include <vector>

#include "platform/known_folders.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/webview2_bridge.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_environment_start.h"
#include "platform/win32/webview2_interfaces.h"
#include "platform/win32/window_win32_web_engine.h"

namespace quillmar::platform::win32 {
namespace {

// Reason code handed to the controller's MoveFocus by focus(). The interface declares the
// parameter as a plain 32-bit integer, so the value is kept here under a name.
constexpr std::int32_t kMoveFocusProgrammatic = 0;

using EnvironmentDone =
    Callback<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
             wv2::kIidEnvironmentCompletedHandler, HRESULT, wv2::ICoreWebView2Environment*>;
using ControllerDone =
    Callback<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
             wv2::kIidControllerCompletedHandler, HRESULT, wv2::ICoreWebView2Controller*>;
using ScriptAdded = Callback<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                             wv2::kIidAddScriptCompletedHandler, HRESULT, LPCWSTR>;
using ScriptRan = Callback<wv2::ICoreWebView2ExecuteScriptCompletedHandler,
                           wv2::kIidExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using ResourceRequested = Callback<wv2::ICoreWebView2WebResourceRequestedEventHandler,
                                   wv2::kIidWebResourceRequestedHandler, wv2::ICoreWebView2*,
                                   wv2::ICoreWebView2WebResourceRequestedEventArgs*>;
using NewWindowRequested =
    Callback<wv2::ICoreWebView2NewWindowRequestedEventHandler, wv2::kIidNewWindowRequestedHandler,
             wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs*>;

// A failed WebView2 call, named for whoever reads the failure.
Error call_failed(const std::string& what, const char* call, HRESULT result) {
  // Builds messages of the form "<what>: <call> failed (<hresult text>)", for example "the page
  // bridge could not be set up: add_WebResourceRequested failed (...)", all tagged
  // ErrorKind::web_view2.
  return Error{ErrorKind::web_view2, what + ": " + call + " failed (" + hresult_text(result) + ")"};
}

// $APPLOCALDATA\EBWebView: cookies, cache and the rest of the engine's state.
Result<std::filesystem::path> user_data_folder(const FolderIdentity& identity) {
  // Resolved from the request's folder identity and this process's environment; a failed lookup
  // passes its error through unchanged.
  KnownFolders folders(identity, process_environment());
  auto local = folders.resolve(KnownFolder::app_local_data);
  if (!local) return std::unexpected(local.error());
  return *local / L"EBWebView";
}

// Scripts meant for the top-level document only; the runtime injects into every frame.
std::wstring script_text(const UserScript& script) {
  // Scripts marked all_frames pass through as they are. The rest are wrapped so their body runs
  // only in the top document; for example, "init()" becomes "if (window.self === window.top)
  // {\ninit()\n}\n".
  if (script.all_frames) return to_utf16(script.source);
  return to_utf16("if (window.self === window.top) {\n" + script.source + "\n}\n");
}

// What the runtime's callbacks reach; they hold it weakly, so a window closed before the
// runtime answers leaves them nothing to touch.
struct HostState {
  // A copy of the caller's request. Its options, spec, parent window and label are read by every
  // later step, including callbacks that run long after attach_web_engine has returned.
  WebEngineRequest request;
  // Kept so on_environment can turn an asynchronous environment failure into an Error naming the
  // call that start() used.
  EnvironmentMaker maker;
  // Filled in the order environment, controller, view as each runtime answer arrives, and all
  // three are released by close(). The bridge is given the environment so it can build responses.
  ComPtr<wv2::ICoreWebView2Environment> environment;
  ComPtr<wv2::ICoreWebView2Controller> controller;
  ComPtr<wv2::ICoreWebView2> view;
  // Counts the non-empty page scripts whose registration the runtime has not yet confirmed.
  // navigate runs when it reaches zero, so a script that fails to register keeps the count above
  // zero and the window is never navigated.
  std::size_t scripts_pending = 0;
  // Empty until the first navigation has begun or the start failed.
  std::optional<Result<void>> start;
  // Set by close(). Every callback and failed() check it first, so nothing is done for a closing
  // window even while this state is still alive.
  bool closed = false;

  // A failure before the start is over ends the start; a later one is reported.
  void failed(const Error& error) {
    if (closed) return;
    // For example, a Navigate failure during startup is stored in start, and the caller sees it
    // through start(). The same failure after start holds success goes to on_engine_failed if the
    // options supply one; otherwise it is dropped.
    if (!start) {
      start = std::unexpected(error);
    } else if (request.options->on_engine_failed) {
      request.options->on_engine_failed(request.window_label, error);
    }
  }
  std::string uri() const {
    CoTaskString source;
    // Returns "" before the view exists or when get_Source fails; otherwise returns the view's
    // current address in UTF-8.
    if (!view || FAILED(view->get_Source(source.out()))) return "";
    return source.utf8();
  }
};

// The start is over once the window's address is on its way.
void navigate(HostState& state) {
  // Runs only after every page script has been registered, so the first document already has them.
  HRESULT navigated = state.view->Navigate(to_utf16(state.request.spec->url.href()).c_str());
  if (FAILED(navigated)) {
    return state.failed(
        call_failed("the window's address could not be opened", "Navigate", navigated));
  }
  // A successful Navigate records success only if no outcome is stored yet. From then on, failed()
  // reports failures instead of storing them.
  if (!state.start) state.start.emplace();
}

Result<void> add_bridge(const std::shared_ptr<HostState>& state) {
  // The handler captures only a weak pointer, so the runtime's hold on the handler keeps no
  // HostState alive after WebView2Host goes away.
  std::weak_ptr<HostState> weak = state;
  auto handler = ResourceRequested::make(
      [weak](wv2::ICoreWebView2*, wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
        auto host = weak.lock();
        // Requests that arrive after close, or with no args, are left untouched and answered with
        // S_OK.
        if (!host || host->closed || !args) return S_OK;
        // Hands the request to the bridge together with the environment, the window label and the
        // view's current address, so the bridge knows which window and page asked.
        receive_bridge_request(host->environment.get(), args,
                               {host->request.window_label, host->uri()},
                               host->request.options->on_bridge_request);
        return S_OK;
      });
  constexpr const char* kWhat = "the page bridge could not be set up";
  wv2::EventToken token;
  HRESULT added = state->view->add_WebResourceRequested(handler.get(), &token);
  if (FAILED(added)) return std::unexpected(call_failed(kWhat, "add_WebResourceRequested", added));
  // Only addresses that start with the bridge's base address reach the handler; the trailing "*"
  // matches any remainder of the URI.
  auto filter = to_utf16(std::string{bridge_base_address()} + "*");
  // The older filter sees only the top document and its same-origin frames; the newer one
  // sees every frame, so a frame of another origin is refused by its own origin, not lost.
  if (auto newer = state->view.query<wv2::ICoreWebView2_22>(wv2::kIidCoreWebView2_22)) {
    added = newer->AddWebResourceRequestedFilterWithRequestSourceKinds(
        filter.c_str(), wv2::ResourceContext::all, wv2::RequestSourceKinds::all);
    if (FAILED(added)) {
      return std::unexpected(
          call_failed(kWhat, "AddWebResourceRequestedFilterWithRequestSourceKinds", added));
    }
    return {};
  }
  // Runtimes without the _22 interface fall back to the filter call that the base ICoreWebView2
  // interface offers.
  added = state->view->AddWebResourceRequestedFilter(filter.c_str(), wv2::ResourceContext::all);
  if (FAILED(added)) {
    return std::unexpected(call_failed(kWhat, "AddWebResourceRequestedFilter", added));
  }
  return {};
}

// Like the Linux engine, a page's request for a new window opens none.
Result<void> refuse_new_windows(HostState& state) {
  auto handler = NewWindowRequested::make(
      [](wv2::ICoreWebView2*, wv2::ICoreWebView2NewWindowRequestedEventArgs* args) {
        // Marking the request handled without supplying a window tells the runtime it has been
        // dealt with.
        if (args) args->put_Handled(TRUE);
        return S_OK;
      });
  wv2::EventToken token;
  HRESULT added = state.view->add_NewWindowRequested(handler.get(), &token);
  if (FAILED(added)) {
    return std::unexpected(
        call_failed("new windows could not be refused", "add_NewWindowRequested", added));
  }
  return {};
}

// Shared by the synchronous and asynchronous failure paths in add_scripts, so both give the same
// message.
constexpr const char* kScriptNotAdded = "a page script could not be added";

// Navigates once every page script is registered, so the first document gets them all.
void add_scripts(const std::shared_ptr<HostState>& state) {
  const auto& scripts = state->request.options->scripts;
  state->scripts_pending = 0;
  // Empty scripts are skipped. For example, three scripts of which one is empty give a count of 2,
  // and the second confirmation brings it to zero and navigates.
  for (const auto& script : scripts) state->scripts_pending += script.source.empty() ? 0 : 1;
  if (state->scripts_pending == 0) return navigate(*state);
  std::weak_ptr<HostState> weak = state;
  for (const auto& script : scripts) {
    if (script.source.empty()) continue;
    auto done = ScriptAdded::make([weak](HRESULT error, LPCWSTR) {
      auto host = weak.lock();
      if (!host || host->closed) return S_OK;
      if (FAILED(error)) {
        host->failed(call_failed(kScriptNotAdded, "AddScriptToExecuteOnDocumentCreated", error));
        return S_OK;
      }
      // Confirmations may arrive in any order; only the one that brings the count to zero
      // navigates.
      if (--host->scripts_pending == 0) navigate(*host);
      return S_OK;
    });
    HRESULT added =
        state->view->AddScriptToExecuteOnDocumentCreated(script_text(script).c_str(), done.get());
    if (FAILED(added)) {
      // A synchronous refusal ends the loop. Scripts already submitted may still confirm, but the
      // count can no longer reach zero, so no navigation follows.
      state->failed(call_failed(kScriptNotAdded, "AddScriptToExecuteOnDocumentCreated", added));
      return;
    }
  }
}

Result<void> configure(const std::shared_ptr<HostState>& state) {
  ComPtr<wv2::ICoreWebView2Settings> settings;
  // If the settings object can't be fetched, these three settings keep the runtime's values and
  // setup continues.
  if (SUCCEEDED(state->view->get_Settings(settings.out())) && settings) {
    // Developer tools stay off unless the spec asks for them; host objects are always refused to
    // page script.
    settings->put_AreDevToolsEnabled(state->request.spec->devtools.value_or(false));
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsZoomControlEnabled(state->request.spec->zoom_hotkeys_enabled);
  }
  RECT client{};
  // The controller is sized here because any fit() calls made before it existed were ignored.
  GetClientRect(state->request.parent, &client);
  state->controller->put_Bounds(client);
  // The bridge handler and the new-window refusal are put in place before add_scripts, the step
  // that eventually navigates.
  if (auto bridge = add_bridge(state); !bridge) return bridge;
  if (auto windows = refuse_new_windows(*state); !windows) return windows;
  // Returns success even though script registration and navigation may still be pending; their
  // failures arrive later through failed().
  add_scripts(state);
  return {};
}

constexpr const char* kViewNotCreated = "the web view could not be created";

void on_controller(const std::shared_ptr<HostState>& state, HRESULT error,
                   wv2::ICoreWebView2Controller* controller) {
  // A success code with a null controller still counts as a failure and is reported as E_POINTER,
  // so the message carries a code.
  if (FAILED(error) || !controller) {
    return state->failed(call_failed(kViewNotCreated, "CreateCoreWebView2Controller",
                                     FAILED(error) ? error : E_POINTER));
  }
  state->controller = ComPtr<wv2::ICoreWebView2Controller>::share(controller);
  HRESULT got = controller->get_CoreWebView2(state->view.out());
  if (FAILED(got) || !state->view) {
    return state->failed(call_failed("the web view could not be reached", "get_CoreWebView2",
                                     FAILED(got) ? got : E_POINTER));
  }
  if (auto configured = configure(state); !configured) return state->failed(configured.error());
  // Runs once the view is configured, which can be before navigation has begun while scripts are
  // still registering.
  if (state->request.on_windows_ready) state->request.on_windows_ready();
}

void on_environment(const std::shared_ptr<HostState>& state, HRESULT error,
                    wv2::ICoreWebView2Environment* environment) {
  if (FAILED(error) || !environment) {
    // The maker builds the message, so it names the call that start() actually made.
    return state->failed(state->maker.failure(FAILED(error) ? error : E_POINTER));
  }
  state->environment = ComPtr<wv2::ICoreWebView2Environment>::share(environment);
  std::weak_ptr<HostState> weak = state;
  auto done = ControllerDone::make([weak](HRESULT result, wv2::ICoreWebView2Controller* made) {
    // The controller reply is dropped if the window has been closed or destroyed.
    if (auto host = weak.lock(); host && !host->closed) on_controller(host, result, made);
    return S_OK;
  });
  // The controller is created for the request's parent window, and its result arrives in
  // on_controller.
  HRESULT started = environment->CreateCoreWebView2Controller(state->request.parent, done.get());
  if (FAILED(started)) {
    state->failed(call_failed(kViewNotCreated, "CreateCoreWebView2Controller", started));
  }
}

// The engine object handed to the window. It holds the only lasting strong reference to HostState,
// so destroying it frees the state and leaves every pending callback nothing to act on.
class WebView2Host final : public WebEngine {
 public:
  explicit WebView2Host(std::shared_ptr<HostState> state) : state_(std::move(state)) {}
  // Destruction goes through close(), so the controller is closed even if the window never called
  // close() itself.
  ~WebView2Host() override { close(); }

  // These calls do nothing until the controller exists; configure sizes the controller itself once
  // it arrives.
  void fit(const RECT& client_area) override {
    if (state_->controller) state_->controller->put_Bounds(client_area);
  }
  void set_visible(bool visible) override {
    if (state_->controller) state_->controller->put_IsVisible(visible);
  }
  void parent_moved() override {
    if (state_->controller) state_->controller->NotifyParentWindowPositionChanged();
  }
  void focus() override {
    if (state_->controller) state_->controller->MoveFocus(kMoveFocusProgrammatic);
  }
  // Empty while the environment, controller, scripts or first navigation are still pending;
  // afterwards it holds success or the first failure.
  const std::optional<Result<void>>& start() const override { return state_->start; }
  std::string uri() const override { return state_->uri(); }
  void evaluate_script(const std::string& script) override {
    if (!state_->view) return;
    // The script's result and any failure are discarded; a call made before the view exists does
    // nothing.
    auto ignored = ScriptRan::make([](HRESULT, LPCWSTR) { return S_OK; });
    state_->view->ExecuteScript(to_utf16(script).c_str(), ignored.get());
  }
  // The runtime can open its developer tools but offers no call that closes them. Only a
  // configuration that enables them lets the page open them.
  void toggle_devtools() override {
    if (!state_->view || !state_->request.spec->devtools.value_or(false)) return;
    state_->view->OpenDevToolsWindow();
  }
  void close() override {
    if (state_->closed) return;
    // Closing during startup stores a failure naming the window, so a caller waiting on start()
    // sees the start end instead of waiting for it indefinitely.
    if (!state_->start) {
      state_->start = fail(ErrorKind::web_view2, "the window `" + state_->request.window_label +
                                                     "` was closed before its web view was ready");
    }
    // closed is set before Close, so any callback or failure that arrives during or after shutdown
    // is ignored.
    state_->closed = true;
    if (state_->controller) state_->controller->Close();
    // Drops the state's references, so the runtime objects are no longer held through it.
    state_->view.reset();
    state_->controller.reset();
    state_->environment.reset();
  }

 private:
  std::shared_ptr<HostState> state_;
};

}  // namespace

// Starts the engine asynchronously and returns the host at once; the outcome of the start is read
// later through start(). A missing environment maker, an unresolvable user data folder or a
// refused start call is returned here directly.
Result<std::unique_ptr<WebEngine>> attach_web_engine(const WebEngineRequest& request) {
  auto maker = EnvironmentMaker::find();
  if (!maker) return std::unexpected(maker.error());
  auto folder = user_data_folder(request.options->folders);
  if (!folder) return std::unexpected(folder.error());

  auto state = std::make_shared<HostState>();
  state->request = request;
  // The state keeps its own copy of the maker so on_environment can name the failed call later.
  state->maker = *maker;
  std::weak_ptr<HostState> weak = state;
  auto done = EnvironmentDone::make([weak](HRESULT error, wv2::ICoreWebView2Environment* made) {
    if (auto host = weak.lock(); host && !host->closed) on_environment(host, error, made);
    return S_OK;
  });
  HRESULT started = state->maker.start(*folder, done.get());
  // On a synchronous refusal, the state is freed when this function returns, and the handler's
  // weak pointer finds nothing if the handler is ever invoked.
  if (FAILED(started)) return std::unexpected(state->maker.failure(started));
  return std::unique_ptr<WebEngine>(std::make_unique<WebView2Host>(std::move(state)));
}

}  // namespace quillmar::platform::win32
