// The hand-written WebView2 declarations against the slot numbers of the released runtime: each
// call goes through a table whose slot N answers N, so a method declared one slot off answers
// the wrong number. This checks the layout as this compiler builds it; no runtime is needed.
// The interface ids are checked against their written form, byte by byte.
#include "platform/win32/webview2_interfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace quillmar::platform::win32::wv2 {
namespace {

// Each instantiation returns its own index. The one parameter takes the object pointer of a member
// call; a method's other arguments are never read, so the nulls passed below are never touched.
template <std::size_t N>
HRESULT STDMETHODCALLTYPE answer_slot(void*) {
  return static_cast<HRESULT>(N);
}

// Expands the index pack into one function pointer per slot. For example, index_sequence<0, 1, 2>
// gives {&answer_slot<0>, &answer_slot<1>, &answer_slot<2>}.
template <std::size_t... N>
constexpr std::array<void*, sizeof...(N)> slot_table(std::index_sequence<N...>) {
  return {reinterpret_cast<void*>(&answer_slot<N>)...};
}

// An object whose first word points at the table, as a COM object's does.
struct FakeObject {
  // The table pointer sits in the object's first word, where a virtual call looks for it.
  const void* const* table;
};

// 130 entries cover the highest slot checked below, 123. A declaration placed past 129 would read
// beyond this array.
const auto kTable = slot_table(std::make_index_sequence<130>{});

// One static object per interface type, all sharing kTable. Calling a method through the cast
// pointer loads kTable[slot] and returns that slot's number.
template <class Interface>
Interface* fake() {
  static FakeObject object{kTable.data()};
  return reinterpret_cast<Interface*>(&object);
}

// Slots 0 to 2 belong to IUnknown, so the first method of each interface answers 3. A gap between
// expected numbers is a slot this test does not call. rect and token exist only because those
// methods take a value or a non-null pointer.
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
  // SCOPED_TRACE names the method whose slot is off.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.slot, c.expected);
  }
}

// The written form of an IID: Data1, Data2, Data3, then Data4 in byte order.
std::string written(const IID& iid) {
  // The written form is 36 characters, 8-4-4-4-12 plus four dashes, so with the NUL it fits in 40.
  char text[40];
  // Lowercase hex, zero-padded to each field's width. Data1 is cast so it matches %lx. Data4 is
  // printed as two bytes, a dash, then six bytes.
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0],
                iid.Data4[1], iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6],
                iid.Data4[7]);
  return text;
}

// Each id declared in the header must print, in the form above, exactly as the string in its case.
TEST(WebView2Interfaces, EveryIdIsTheReleasedRuntimes) {
  struct Case {
    const char* name;
    const IID& iid;
    const char* released;
  };
  const Case cases[] = {
      {"EnvironmentCompletedHandler", kIidEnvironmentCompletedHandler,
       "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
      {"ControllerCompletedHandler", kIidControllerCompletedHandler,
       "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
      {"AddScriptToExecuteOnDocumentCreatedCompletedHandler", kIidAddScriptCompletedHandler,
       "b99369f3-9b11-47b5-bc6f-8e7895fcea17"},
      {"ExecuteScriptCompletedHandler", kIidExecuteScriptCompletedHandler,
       "49511172-cc67-4bca-9923-137112f4c4cc"},
      {"WebResourceRequestedEventHandler", kIidWebResourceRequestedHandler,
       "ab00b74c-15f1-4646-80e8-e76341d25d71"},
      {"NewWindowRequestedEventHandler", kIidNewWindowRequestedHandler,
       "d4c185fe-c81c-4989-97af-2d3fa7ab5651"},
      {"ICoreWebView2_22", kIidCoreWebView2_22, "db75dfc7-a857-4632-a398-6969dde26c0a"},
  };
  // A mismatch shows both strings under the id's name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.iid), c.released);
  }
}

}  // namespace
}  // namespace quillmar::platform::win32::wv2
