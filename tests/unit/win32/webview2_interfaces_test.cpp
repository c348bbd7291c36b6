// The hand-written WebView2 declarations against the slot numbers of the released runtime: each
// call goes through a table whose slot N answers N, so a method declared one slot off answers
// the wrong number. This checks the layout as this compiler builds it; no runtime is needed.
#include "platform/win32/webview2_interfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace quillmar::platform::win32::wv2 {
namespace {

template <std::size_t N>
HRESULT STDMETHODCALLTYPE answer_slot(void*) {
  return static_cast<HRESULT>(N);
}

template <std::size_t... N>
constexpr std::array<void*, sizeof...(N)> slot_table(std::index_sequence<N...>) {
  return {reinterpret_cast<void*>(&answer_slot<N>)...};
}

// An object whose first word points at the table, as a COM object's does.
struct FakeObject {
  const void* const* table;
};

const auto kTable = slot_table(std::make_index_sequence<130>{});

template <class Interface>
Interface* fake() {
  static FakeObject object{kTable.data()};
  return reinterpret_cast<Interface*>(&object);
}

TEST(WebView2Interfaces, MethodsSitAtTheRuntimesSlots) {
  RECT rect{};
  EventToken token;
  struct Case {
    const char* name;
    HRESULT slot;
    HRESULT expected;
  };
  const Case cases[] = {
      {"Environment::CreateCoreWebView2Controller",
       fake<ICoreWebView2Environment>()->CreateCoreWebView2Controller(nullptr, nullptr), 3},
      {"Environment::CreateWebResourceResponse",
       fake<ICoreWebView2Environment>()->CreateWebResourceResponse(nullptr, 0, nullptr, nullptr,
                                                                   nullptr),
       4},
      {"Controller::put_IsVisible", fake<ICoreWebView2Controller>()->put_IsVisible(TRUE), 4},
      {"Controller::get_Bounds", fake<ICoreWebView2Controller>()->get_Bounds(&rect), 5},
      {"Controller::put_Bounds", fake<ICoreWebView2Controller>()->put_Bounds(rect), 6},
      {"Controller::MoveFocus", fake<ICoreWebView2Controller>()->MoveFocus(0), 12},
      {"Controller::NotifyParentWindowPositionChanged",
       fake<ICoreWebView2Controller>()->NotifyParentWindowPositionChanged(), 23},
      {"Controller::Close", fake<ICoreWebView2Controller>()->Close(), 24},
      {"Controller::get_CoreWebView2", fake<ICoreWebView2Controller>()->get_CoreWebView2(nullptr),
       25},
      {"WebView::get_Settings", fake<ICoreWebView2>()->get_Settings(nullptr), 3},
      {"WebView::get_Source", fake<ICoreWebView2>()->get_Source(nullptr), 4},
      {"WebView::Navigate", fake<ICoreWebView2>()->Navigate(nullptr), 5},
      {"WebView::AddScriptToExecuteOnDocumentCreated",
       fake<ICoreWebView2>()->AddScriptToExecuteOnDocumentCreated(nullptr, nullptr), 27},
      {"WebView::ExecuteScript", fake<ICoreWebView2>()->ExecuteScript(nullptr, nullptr), 29},
      {"WebView::add_NewWindowRequested",
       fake<ICoreWebView2>()->add_NewWindowRequested(nullptr, &token), 44},
      {"WebView::OpenDevToolsWindow", fake<ICoreWebView2>()->OpenDevToolsWindow(), 51},
      {"WebView::add_WebResourceRequested",
       fake<ICoreWebView2>()->add_WebResourceRequested(nullptr, &token), 55},
      {"WebView::AddWebResourceRequestedFilter",
       fake<ICoreWebView2>()->AddWebResourceRequestedFilter(nullptr, ResourceContext::all), 57},
      {"WebView22::AddWebResourceRequestedFilterWithRequestSourceKinds",
       fake<ICoreWebView2_22>()->AddWebResourceRequestedFilterWithRequestSourceKinds(
           nullptr, ResourceContext::all, RequestSourceKinds::all),
       123},
      {"Settings::put_AreDevToolsEnabled",
       fake<ICoreWebView2Settings>()->put_AreDevToolsEnabled(FALSE), 12},
      {"Settings::put_AreHostObjectsAllowed",
       fake<ICoreWebView2Settings>()->put_AreHostObjectsAllowed(FALSE), 16},
      {"Settings::put_IsZoomControlEnabled",
       fake<ICoreWebView2Settings>()->put_IsZoomControlEnabled(FALSE), 18},
      {"ResourceArgs::get_Request",
       fake<ICoreWebView2WebResourceRequestedEventArgs>()->get_Request(nullptr), 3},
      {"ResourceArgs::put_Response",
       fake<ICoreWebView2WebResourceRequestedEventArgs>()->put_Response(nullptr), 5},
      {"ResourceArgs::GetDeferral",
       fake<ICoreWebView2WebResourceRequestedEventArgs>()->GetDeferral(nullptr), 6},
      {"Request::get_Uri", fake<ICoreWebView2WebResourceRequest>()->get_Uri(nullptr), 3},
      {"Request::get_Method", fake<ICoreWebView2WebResourceRequest>()->get_Method(nullptr), 5},
      {"Request::get_Content", fake<ICoreWebView2WebResourceRequest>()->get_Content(nullptr), 7},
      {"Request::get_Headers", fake<ICoreWebView2WebResourceRequest>()->get_Headers(nullptr), 9},
      {"Response::get_Headers", fake<ICoreWebView2WebResourceResponse>()->get_Headers(nullptr), 5},
      {"RequestHeaders::GetHeader",
       fake<ICoreWebView2HttpRequestHeaders>()->GetHeader(nullptr, nullptr), 3},
      {"RequestHeaders::GetIterator", fake<ICoreWebView2HttpRequestHeaders>()->GetIterator(nullptr),
       8},
      {"ResponseHeaders::AppendHeader",
       fake<ICoreWebView2HttpResponseHeaders>()->AppendHeader(nullptr, nullptr), 3},
      {"Iterator::GetCurrentHeader",
       fake<ICoreWebView2HttpHeadersCollectionIterator>()->GetCurrentHeader(nullptr, nullptr), 3},
      {"Iterator::get_HasCurrentHeader",
       fake<ICoreWebView2HttpHeadersCollectionIterator>()->get_HasCurrentHeader(nullptr), 4},
      {"Iterator::MoveNext", fake<ICoreWebView2HttpHeadersCollectionIterator>()->MoveNext(nullptr),
       5},
      {"Deferral::Complete", fake<ICoreWebView2Deferral>()->Complete(), 3},
      {"NewWindowArgs::put_Handled",
       fake<ICoreWebView2NewWindowRequestedEventArgs>()->put_Handled(TRUE), 6},
      {"EnvironmentDone::Invoke",
       fake<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>()->Invoke(S_OK, nullptr),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.slot, c.expected);
  }
}

}  // namespace
}  // namespace quillmar::platform::win32::wv2
