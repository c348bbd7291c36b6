/*
 * Declares by hand the WebView2 COM interfaces, handler interfaces, interface ids and DLL
 * entry-point types that the Win32 host uses, so it needs no SDK header. Each struct derives from
 * IUnknown, whose three methods fill vtable slots 0 to 2, and then lists every later slot in the
 * runtime's order; the number after a method is its slot index. Methods the host never calls are
 * declared through a no-argument macro that only takes up their entry, so the methods it does call
 * land at the right offset. The host implements the handler interfaces and gives them to the
 * runtime, each matched with an IID at the end of the file.
 */
#pragma once

// The few WebView2 COM interfaces the host calls, declared by hand: slot order, parameter types
// and IIDs are those of the released (1.0) runtime. Only the slots the host calls have their
// real signatures; every other slot is a placeholder that keeps the later ones at their index.

#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace quillmar::platform::win32::wv2 {

// COM objects are released through Release(), never deleted through these types, so the
// interfaces carry no destructor slot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct EventToken {
  // Filled in by the add_ event registrations; passing it to the matching remove_ call would
  // unregister that handler.
  std::int64_t value = 0;
};

// Only the value meaning every resource kind is declared, because both filter calls in the host
// pass that value.
enum class ResourceContext : std::int32_t { all = 0 };

// Flags of the newer filter call: every requester, sub-frames and workers included.
enum class RequestSourceKinds : std::uint32_t { all = 0xFFFFFFFFu };

// Declares one pure virtual method with no parameters. It is never called and only occupies a
// vtable entry, so its signature need not match the runtime's.
#define QUILLMAR_WV2_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name() = 0

// Forward declarations let the handler interfaces below name these types before their own slots
// are laid out.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;

// Completion handler for environment creation; the host implements it through the Callback
// template, and Invoke receives either the environment or a failure code.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* result) = 0;
};

// Completion handler for controller creation; on_environment passes one of these, and its Invoke
// leads to on_controller.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* result) = 0;
};

// Called once per registered page script; add_scripts counts these calls down to zero before
// navigating.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};

// Receives the outcome of ExecuteScript; evaluate_script's implementation ignores both arguments.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

// Event handler for requests that match a resource filter; add_bridge's handler forwards them to
// the bridge.
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// Event handler for a page's new-window requests; refuse_new_windows marks each one handled.
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Lets a resource handler answer after Invoke has returned; Complete is the first slot after
// IUnknown's three.
struct ICoreWebView2Deferral : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;  // 3
};

// Walks a request's headers: GetCurrentHeader reads the pair at the cursor, and MoveNext advances
// and reports whether another pair exists.
struct ICoreWebView2HttpHeadersCollectionIterator : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has_current) = 0;        // 4
  virtual HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_next) = 0;                       // 5
};

// Only GetHeader and GetIterator are callable; the four unused entries between them keep
// GetIterator at index 8.
struct ICoreWebView2HttpRequestHeaders : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;  // 3
  QUILLMAR_WV2_SLOT(slot4_GetHeaders);
  QUILLMAR_WV2_SLOT(slot5_Contains);
  QUILLMAR_WV2_SLOT(slot6_SetHeader);
  QUILLMAR_WV2_SLOT(slot7_RemoveHeader);
  virtual HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;  // 8
};

// AppendHeader, at slot 3, adds one header to a response; the entries after it are never called.
struct ICoreWebView2HttpResponseHeaders : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0;  // 3
  QUILLMAR_WV2_SLOT(slot4_Contains);
  QUILLMAR_WV2_SLOT(slot5_GetHeader);
  QUILLMAR_WV2_SLOT(slot6_GetHeaders);
  QUILLMAR_WV2_SLOT(slot7_GetIterator);
};

// Request accessors for the bridge path: address, method, body stream and headers. Each getter is
// followed by an unused setter entry.
struct ICoreWebView2WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 3
  QUILLMAR_WV2_SLOT(slot4_put_Uri);
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;  // 5
  QUILLMAR_WV2_SLOT(slot6_put_Method);
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;  // 7
  QUILLMAR_WV2_SLOT(slot8_put_Content);
  virtual HRESULT STDMETHODCALLTYPE
  get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;  // 9
};

// Responses come from the environment's CreateWebResourceResponse; only get_Headers, at slot 5, is
// callable here.
struct ICoreWebView2WebResourceResponse : IUnknown {
  QUILLMAR_WV2_SLOT(slot3_get_Content);
  QUILLMAR_WV2_SLOT(slot4_put_Content);
  virtual HRESULT STDMETHODCALLTYPE
  get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;  // 5
  QUILLMAR_WV2_SLOT(slot6_get_StatusCode);
  QUILLMAR_WV2_SLOT(slot7_put_StatusCode);
  QUILLMAR_WV2_SLOT(slot8_get_ReasonPhrase);
  QUILLMAR_WV2_SLOT(slot9_put_ReasonPhrase);
};

// Arguments of a matched request: the request itself, put_Response to answer it, and GetDeferral
// to answer later.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE
  get_Request(ICoreWebView2WebResourceRequest** request) = 0;  // 3
  QUILLMAR_WV2_SLOT(slot4_get_Response);
  virtual HRESULT STDMETHODCALLTYPE
  put_Response(ICoreWebView2WebResourceResponse* response) = 0;                         // 5
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;  // 6
  QUILLMAR_WV2_SLOT(slot7_get_ResourceContext);
};

// Only put_Handled, at slot 6, is callable; refuse_new_windows sets it to TRUE.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  QUILLMAR_WV2_SLOT(slot3_get_Uri);
  QUILLMAR_WV2_SLOT(slot4_put_NewWindow);
  QUILLMAR_WV2_SLOT(slot5_get_NewWindow);
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;  // 6
  QUILLMAR_WV2_SLOT(slot7_get_Handled);
  QUILLMAR_WV2_SLOT(slot8_get_IsUserInitiated);
  QUILLMAR_WV2_SLOT(slot9_GetDeferral);
  QUILLMAR_WV2_SLOT(slot10_get_WindowFeatures);
};

// Three setters are used, at slots 12, 16 and 18. Counting from 3, the nine unused entries before
// put_AreDevToolsEnabled put it at 12.
struct ICoreWebView2Settings : IUnknown {
  QUILLMAR_WV2_SLOT(slot3_get_IsScriptEnabled);
  QUILLMAR_WV2_SLOT(slot4_put_IsScriptEnabled);
  QUILLMAR_WV2_SLOT(slot5_get_IsWebMessageEnabled);
  QUILLMAR_WV2_SLOT(slot6_put_IsWebMessageEnabled);
  QUILLMAR_WV2_SLOT(slot7_get_AreDefaultScriptDialogsEnabled);
  QUILLMAR_WV2_SLOT(slot8_put_AreDefaultScriptDialogsEnabled);
  QUILLMAR_WV2_SLOT(slot9_get_IsStatusBarEnabled);
  QUILLMAR_WV2_SLOT(slot10_put_IsStatusBarEnabled);
  QUILLMAR_WV2_SLOT(slot11_get_AreDevToolsEnabled);
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;  // 12
  QUILLMAR_WV2_SLOT(slot13_get_AreDefaultContextMenusEnabled);
  QUILLMAR_WV2_SLOT(slot14_put_AreDefaultContextMenusEnabled);
  QUILLMAR_WV2_SLOT(slot15_get_AreHostObjectsAllowed);
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;  // 16
  QUILLMAR_WV2_SLOT(slot17_get_IsZoomControlEnabled);
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;  // 18
  QUILLMAR_WV2_SLOT(slot19_get_IsBuiltInErrorPageEnabled);
  QUILLMAR_WV2_SLOT(slot20_put_IsBuiltInErrorPageEnabled);
};

// The view's main interface spans slots 3 to 60. The host calls all nine of its callable methods,
// and each is marked with its index.
struct ICoreWebView2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                         // 4
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                           // 5
  QUILLMAR_WV2_SLOT(slot6_NavigateToString);
  QUILLMAR_WV2_SLOT(slot7_add_NavigationStarting);
  QUILLMAR_WV2_SLOT(slot8_remove_NavigationStarting);
  QUILLMAR_WV2_SLOT(slot9_add_ContentLoading);
  QUILLMAR_WV2_SLOT(slot10_remove_ContentLoading);
  QUILLMAR_WV2_SLOT(slot11_add_SourceChanged);
  QUILLMAR_WV2_SLOT(slot12_remove_SourceChanged);
  QUILLMAR_WV2_SLOT(slot13_add_HistoryChanged);
  QUILLMAR_WV2_SLOT(slot14_remove_HistoryChanged);
  QUILLMAR_WV2_SLOT(slot15_add_NavigationCompleted);
  QUILLMAR_WV2_SLOT(slot16_remove_NavigationCompleted);
  QUILLMAR_WV2_SLOT(slot17_add_FrameNavigationStarting);
  QUILLMAR_WV2_SLOT(slot18_remove_FrameNavigationStarting);
  QUILLMAR_WV2_SLOT(slot19_add_FrameNavigationCompleted);
  QUILLMAR_WV2_SLOT(slot20_remove_FrameNavigationCompleted);
  QUILLMAR_WV2_SLOT(slot21_add_ScriptDialogOpening);
  QUILLMAR_WV2_SLOT(slot22_remove_ScriptDialogOpening);
  QUILLMAR_WV2_SLOT(slot23_add_PermissionRequested);
  QUILLMAR_WV2_SLOT(slot24_remove_PermissionRequested);
  QUILLMAR_WV2_SLOT(slot25_add_ProcessFailed);
  QUILLMAR_WV2_SLOT(slot26_remove_ProcessFailed);
  // Registers a script to run in each new document; the handler receives the outcome of the
  // registration.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;  // 27
  QUILLMAR_WV2_SLOT(slot28_RemoveScriptToExecuteOnDocumentCreated);
  // Runs a script in the current document and reports its JSON result to the handler.
  virtual HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;  // 29
  QUILLMAR_WV2_SLOT(slot30_CapturePreview);
  QUILLMAR_WV2_SLOT(slot31_Reload);
  QUILLMAR_WV2_SLOT(slot32_PostWebMessageAsJson);
  QUILLMAR_WV2_SLOT(slot33_PostWebMessageAsString);
  QUILLMAR_WV2_SLOT(slot34_add_WebMessageReceived);
  QUILLMAR_WV2_SLOT(slot35_remove_WebMessageReceived);
  QUILLMAR_WV2_SLOT(slot36_CallDevToolsProtocolMethod);
  QUILLMAR_WV2_SLOT(slot37_get_BrowserProcessId);
  QUILLMAR_WV2_SLOT(slot38_get_CanGoBack);
  QUILLMAR_WV2_SLOT(slot39_get_CanGoForward);
  QUILLMAR_WV2_SLOT(slot40_GoBack);
  QUILLMAR_WV2_SLOT(slot41_GoForward);
  QUILLMAR_WV2_SLOT(slot42_GetDevToolsProtocolEventReceiver);
  QUILLMAR_WV2_SLOT(slot43_Stop);
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) = 0;  // 44
  QUILLMAR_WV2_SLOT(slot45_remove_NewWindowRequested);
  QUILLMAR_WV2_SLOT(slot46_add_DocumentTitleChanged);
  QUILLMAR_WV2_SLOT(slot47_remove_DocumentTitleChanged);
  QUILLMAR_WV2_SLOT(slot48_get_DocumentTitle);
  QUILLMAR_WV2_SLOT(slot49_AddHostObjectToScript);
  QUILLMAR_WV2_SLOT(slot50_RemoveHostObjectFromScript);
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;  // 51
  QUILLMAR_WV2_SLOT(slot52_add_ContainsFullScreenElementChanged);
  QUILLMAR_WV2_SLOT(slot53_remove_ContainsFullScreenElementChanged);
  QUILLMAR_WV2_SLOT(slot54_get_ContainsFullScreenElement);
  // Registers the resource handler; a request reaches it only when its address matches a filter
  // added with one of the two filter calls.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) = 0;  // 55
  QUILLMAR_WV2_SLOT(slot56_remove_WebResourceRequested);
  // The older filter call, used when the view does not answer to ICoreWebView2_22.
  virtual HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, ResourceContext context) = 0;  // 57
  QUILLMAR_WV2_SLOT(slot58_RemoveWebResourceRequestedFilter);
  QUILLMAR_WV2_SLOT(slot59_add_WindowCloseRequested);
  QUILLMAR_WV2_SLOT(slot60_remove_WindowCloseRequested);
};

// ICoreWebView2_3 ... ICoreWebView2_21 append slots 68 to 122; the host calls none of them, so
// they are placeholders between ICoreWebView2's last slot and the two it needs from _22.
struct ICoreWebView2_22 : ICoreWebView2 {
// Expands to ten unused entries named later<first>_0 to later<first>_9. For example,
// QUILLMAR_WV2_SLOTS_10(61) gives later61_0 to later61_9, which fill slots 61 to 70.
#define QUILLMAR_WV2_SLOTS_10(first)   \
  QUILLMAR_WV2_SLOT(later##first##_0); \
  QUILLMAR_WV2_SLOT(later##first##_1); \
  QUILLMAR_WV2_SLOT(later##first##_2); \
  QUILLMAR_WV2_SLOT(later##first##_3); \
  QUILLMAR_WV2_SLOT(later##first##_4); \
  QUILLMAR_WV2_SLOT(later##first##_5); \
  QUILLMAR_WV2_SLOT(later##first##_6); \
  QUILLMAR_WV2_SLOT(later##first##_7); \
  QUILLMAR_WV2_SLOT(later##first##_8); \
  QUILLMAR_WV2_SLOT(later##first##_9)
  QUILLMAR_WV2_SLOTS_10(61);   // 61-70
  QUILLMAR_WV2_SLOTS_10(71);   // 71-80
  QUILLMAR_WV2_SLOTS_10(81);   // 81-90
  QUILLMAR_WV2_SLOTS_10(91);   // 91-100
  QUILLMAR_WV2_SLOTS_10(101);  // 101-110
  QUILLMAR_WV2_SLOTS_10(111);  // 111-120
#undef QUILLMAR_WV2_SLOTS_10
  // Six groups of ten cover slots 61 to 120; these two entries fill 121 and 122, so the next
  // method falls at slot 123.
  QUILLMAR_WV2_SLOT(later121);
  QUILLMAR_WV2_SLOT(later122);
  // The newer filter also takes which request sources to match; add_bridge passes every kind, so
  // requests from subframes of any origin are matched too.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, ResourceContext context, RequestSourceKinds kinds) = 0;  // 123
  QUILLMAR_WV2_SLOT(slot124_RemoveWebResourceRequestedFilterWithRequestSourceKinds);
};

// Controller slots used by the host cover visibility, bounds, focus, parent repositioning, closing
// and access to the view.
struct ICoreWebView2Controller : IUnknown {
  QUILLMAR_WV2_SLOT(slot3_get_IsVisible);
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;     // 5
  // The RECT is passed by value, in the parent's client coordinates, as fit() and configure()
  // supply it.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;      // 6
  QUILLMAR_WV2_SLOT(slot7_get_ZoomFactor);
  QUILLMAR_WV2_SLOT(slot8_put_ZoomFactor);
  QUILLMAR_WV2_SLOT(slot9_add_ZoomFactorChanged);
  QUILLMAR_WV2_SLOT(slot10_remove_ZoomFactorChanged);
  QUILLMAR_WV2_SLOT(slot11_SetBoundsAndZoomFactor);
  // The focus reason is declared as a 32-bit integer; the host passes kMoveFocusProgrammatic.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(std::int32_t reason) = 0;  // 12
  QUILLMAR_WV2_SLOT(slot13_add_MoveFocusRequested);
  QUILLMAR_WV2_SLOT(slot14_remove_MoveFocusRequested);
  QUILLMAR_WV2_SLOT(slot15_add_GotFocus);
  QUILLMAR_WV2_SLOT(slot16_remove_GotFocus);
  QUILLMAR_WV2_SLOT(slot17_add_LostFocus);
  QUILLMAR_WV2_SLOT(slot18_remove_LostFocus);
  QUILLMAR_WV2_SLOT(slot19_add_AcceleratorKeyPressed);
  QUILLMAR_WV2_SLOT(slot20_remove_AcceleratorKeyPressed);
  QUILLMAR_WV2_SLOT(slot21_get_ParentWindow);
  QUILLMAR_WV2_SLOT(slot22_put_ParentWindow);
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;     // 23
  // WebView2Host::close calls this at most once, before it drops its references to the runtime
  // objects.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                 // 24
  // Yields the view that belongs to this controller; on_controller fetches it as soon as the
  // controller arrives.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;  // 25
};

// The environment creates controllers for a parent window and builds responses for matched
// resource requests.
struct ICoreWebView2Environment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 3
  // Builds a response from a body stream, a status, a reason phrase and all headers as one string.
  // The bridge is given the environment so that it can call this.
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) = 0;  // 4
  QUILLMAR_WV2_SLOT(slot5_get_BrowserVersionString);
  QUILLMAR_WV2_SLOT(slot6_add_NewBrowserVersionAvailable);
  QUILLMAR_WV2_SLOT(slot7_remove_NewBrowserVersionAvailable);
};

// The options object is never passed (null), so only its type is needed for the export.
struct ICoreWebView2EnvironmentOptions;

#undef QUILLMAR_WV2_SLOT
#pragma GCC diagnostic pop

// Interface ids of the released runtime (the 0.9 pre-release ids differ).
inline constexpr IID kIidEnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
// Each id here goes with the handler interface of the same name in the host's Callback aliases.
inline constexpr IID kIidControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID kIidAddScriptCompletedHandler = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr IID kIidExecuteScriptCompletedHandler = {
    0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
inline constexpr IID kIidWebResourceRequestedHandler = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr IID kIidNewWindowRequestedHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
// add_bridge asks for this interface to learn whether the newer filter call is available.
inline constexpr IID kIidCoreWebView2_22 = {
    0xdb75dfc7, 0xa857, 0x4632, {0xa3, 0x98, 0x69, 0x69, 0xdd, 0xe2, 0x6c, 0x0a}};

// The loader's export that starts an environment; the result arrives in the handler.
using CreateEnvironmentWithOptions = HRESULT(WINAPI*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// Name of the loader export whose signature is CreateEnvironmentWithOptions above.
inline constexpr const char* kCreateEnvironmentExport = "CreateCoreWebView2EnvironmentWithOptions";

// The installed engine DLL's entry point, which the loader calls in its turn: the first argument
// is always true, the second the runtime's kind (0 installed, 1 a fixed folder). `bool` is the
// one-byte C++ bool.
using CreateEngineEnvironment = HRESULT(STDMETHODCALLTYPE*)(
    bool use_custom_loader, int runtime_kind, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// Name of the engine DLL's export, whose signature is CreateEngineEnvironment above.
inline constexpr const char* kCreateEngineEnvironmentExport =
    "CreateWebViewEnvironmentWithOptionsInternal";

}  // namespace quillmar::platform::win32::wv2
