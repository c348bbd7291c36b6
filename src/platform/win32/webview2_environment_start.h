#pragma once

#include <filesystem>

#include "base/error.h"
#include "platform/win32/webview2_interfaces.h"

namespace quillmar::platform::win32 {

// The export that makes WebView2 environments: WebView2Loader.dll's where one lies beside the
// program, else the entry point of the engine DLL of the runtime found on this machine. The DLL
// is never unloaded: the runtime calls back into it for the life of the process.
class EnvironmentMaker {
 public:
  static Result<EnvironmentMaker> find();

  // Starts making an environment on `user_data_folder`; it arrives in `handler` while the
  // thread's message loop runs.
  HRESULT start(const std::filesystem::path& user_data_folder,
                wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;
  // The failure `result` of start() or of the environment it made, naming the call.
  Error failure(HRESULT result) const;

 private:
  wv2::CreateEnvironmentWithOptions loader_ = nullptr;
  wv2::CreateEngineEnvironment engine_ = nullptr;
  int runtime_kind_ = 0;
};

}  // namespace quillmar::platform::win32
