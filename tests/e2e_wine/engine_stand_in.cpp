// Stands in for the WebView2 engine DLL of an installed runtime (EmbeddedBrowserWebView.dll): its
// entry point writes the arguments it was called with, and the runtime folder variable as it
// finds it, to the file named by QUILLMAR_ENGINE_RECORD (one "name<TAB>value" line each, whole or
// not at all), then fails.
// QUILLMAR_ENGINE_RETURN, a hexadecimal HRESULT, fails the call itself; otherwise the handler is
// answered with QUILLMAR_ENGINE_ANSWER (default E_FAIL) from the caller's message loop, as the
// real engine answers, and only once the file QUILLMAR_ENGINE_GATE exists where that is set.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/win32/webview2_interfaces.h"

namespace {

using Handler =
    quillmar::platform::win32::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

constexpr const wchar_t* kClassName = L"QuillmarEngineStandIn";
constexpr UINT_PTR kTimer = 1;

std::wstring variable(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return value;
}

HRESULT hresult_variable(const wchar_t* name, HRESULT fallback) {
  auto text = variable(name);
  if (text.empty()) return fallback;
  return static_cast<HRESULT>(std::wcstoul(text.c_str(), nullptr, 16));
}

std::string utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) {
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
  }
  return narrow;
}

HMODULE own_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&own_module), &module);
  return module;
}

std::wstring own_path() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(own_module(), path, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::wstring{} : std::wstring(path, length);
}

bool write_record(const std::string& text) {
  auto record = variable(L"QUILLMAR_ENGINE_RECORD");
  if (record.empty()) return false;
  std::wstring part = record + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  ok = CloseHandle(file) && ok;
  return ok && MoveFileExW(part.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING);
}

struct PendingAnswer {
  Handler* handler;
  HRESULT answer;
  std::wstring gate;
};

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_TIMER || wparam != kTimer)
    return DefWindowProcW(window, message, wparam, lparam);
  auto* pending = reinterpret_cast<PendingAnswer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!pending) return 0;
  if (!pending->gate.empty() &&
      GetFileAttributesW(pending->gate.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return 0;
  }
  KillTimer(window, kTimer);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  pending->handler->Invoke(pending->answer, nullptr);
  pending->handler->Release();
  delete pending;
  DestroyWindow(window);
  return 0;
}

// A window of the calling thread, so that the answer comes from that thread's message loop.
bool answer_later(Handler* handler, HRESULT answer) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = own_module();
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);
  HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                own_module(), nullptr);
  if (!window) return false;
  handler->AddRef();
  auto* pending = new PendingAnswer{handler, answer, variable(L"QUILLMAR_ENGINE_GATE")};
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pending));
  return SetTimer(window, kTimer, 50, nullptr) != 0;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(bool use_custom_loader, int runtime_kind,
                                                PCWSTR user_data_folder, IUnknown* options,
                                                Handler* handler) {
  std::string record = "engine\t" + utf8(own_path()) + "\n" + "use_custom_loader\t" +
                       (use_custom_loader ? "true" : "false") + "\n" + "runtime_kind\t" +
                       std::to_string(runtime_kind) + "\n" + "user_data_folder\t" +
                       (user_data_folder ? utf8(user_data_folder) : std::string{"null"}) + "\n" +
                       "options\t" + (options ? "set" : "null") + "\n" + "handler\t" +
                       (handler ? "set" : "null") + "\n" + "fixed_folder_variable\t" +
                       utf8(variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER")) + "\n";
  if (!write_record(record)) return E_UNEXPECTED;
  HRESULT immediate = hresult_variable(L"QUILLMAR_ENGINE_RETURN", S_OK);
  if (FAILED(immediate) || !handler) return FAILED(immediate) ? immediate : E_POINTER;
  if (!answer_later(handler, hresult_variable(L"QUILLMAR_ENGINE_ANSWER", E_FAIL)))
    return E_OUTOFMEMORY;
  return S_OK;
}
