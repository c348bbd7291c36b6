/*
 * Finds how to create a WebView2 environment, then starts it. find prefers WebView2Loader.dll
 * lying beside the executable and keeps that file's creation export; without the file it locates
 * an installed engine and keeps the engine's export together with the engine's kind. Each
 * successful find sets exactly one of the two exports. start calls the loader's export when it was
 * set and the engine's otherwise, and failure turns a failed result into an error naming that same
 * call.
 */
#include "platform/win32/webview2_environment_start.h"

#include <bit>

#include "platform/executable_path.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/utf16.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_runtime_locator.h"

namespace quillmar::platform::win32 {
namespace {

constexpr const wchar_t* kLoaderName = L"WebView2Loader.dll";
constexpr HRESULT kRuntimeNotFound = static_cast<HRESULT>(0x80070002);

Error runtime_missing(const std::string& detail) {
  return Error{ErrorKind::web_view2,
               "the Microsoft Edge WebView2 Runtime is not available: " + detail};
}

// Any file or folder at the path counts; the attributes are not checked further.
bool lies_there(const std::filesystem::path& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HMODULE load(const std::filesystem::path& path) {
  // The altered search path resolves the module's own dependencies from the folder it is loaded
  // from rather than from the program's folder.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The runtime's own loader: it finds the runtime, and honours the environment's folder, itself.
Result<wv2::CreateEnvironmentWithOptions> find_loader_export(const std::filesystem::path& path) {
  HMODULE loader = load(path);
  if (!loader) {
    return std::unexpected(runtime_missing(
        "its loader WebView2Loader.dll could not be loaded from the program's folder (" +
        error_number(GetLastError()) + ")"));
  }
  FARPROC create = GetProcAddress(loader, wv2::kCreateEnvironmentExport);
  if (!create) {
    return std::unexpected(
        runtime_missing(std::string{"WebView2Loader.dll has no "} + wv2::kCreateEnvironmentExport));
  }
  return std::bit_cast<wv2::CreateEnvironmentWithOptions>(create);
}

Result<wv2::CreateEngineEnvironment> find_engine_export(const std::filesystem::path& path) {
  auto name = to_utf8(path.wstring());
  HMODULE engine = load(path);
  if (!engine) {
    return fail(ErrorKind::web_view2, "the WebView2 engine `" + name + "` could not be loaded (" +
                                          error_number(GetLastError()) + ")");
  }
  FARPROC create = GetProcAddress(engine, wv2::kCreateEngineEnvironmentExport);
  if (!create) {
    return fail(ErrorKind::web_view2,
                "the WebView2 engine `" + name + "` has no " + wv2::kCreateEngineEnvironmentExport);
  }
  return std::bit_cast<wv2::CreateEngineEnvironment>(create);
}

}  // namespace

Result<EnvironmentMaker> EnvironmentMaker::find() {
  auto exe = current_executable_path();
  if (!exe) return std::unexpected(exe.error());
  EnvironmentMaker maker;
  // Once the loader file exists, a failure to load it is returned as the error, and no installed
  // engine is searched for.
  if (auto loader = exe->parent_path() / kLoaderName; lies_there(loader)) {
    auto create = find_loader_export(loader);
    if (!create) return std::unexpected(create.error());
    maker.loader_ = *create;
    return maker;
  }
  auto engine = locate_webview2_engine(system_runtime_search_source());
  if (!engine) return std::unexpected(engine.error());
  auto create = find_engine_export(engine->path);
  if (!create) return std::unexpected(create.error());
  maker.engine_ = *create;
  // The kind is kept as an int and handed back to the engine's export in start.
  maker.runtime_kind_ = static_cast<int>(engine->kind);
  return maker;
}

HRESULT EnvironmentMaker::start(
    const std::filesystem::path& user_data_folder,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
  // No browser folder for the loader: the installed runtime, or the environment's own folder.
  if (loader_) return loader_(nullptr, user_data_folder.c_str(), nullptr, handler);
  return engine_(true, runtime_kind_, user_data_folder.c_str(), nullptr, handler);
}

Error EnvironmentMaker::failure(HRESULT result) const {
  // Only on the loader path does this result become the runtime-missing message; the engine path
  // located its runtime in find, so its failures name the call instead.
  if (loader_ && result == kRuntimeNotFound) {
    return runtime_missing("no installed runtime was found (" + hresult_text(result) + ")");
  }
  // Names whichever export start called, with the result in hexadecimal.
  const char* call = loader_ ? wv2::kCreateEnvironmentExport : wv2::kCreateEngineEnvironmentExport;
  return Error{ErrorKind::web_view2,
               std::string{"the WebView2 environment could not be created: "} + call + " failed (" +
                   hresult_text(result) + ")"};
}

}  // namespace quillmar::platform::win32
