#pragma once

// Finds the WebView2 engine DLL where no WebView2Loader.dll lies beside the program: in a fixed
// runtime folder the environment names, else in the runtime installed per user or per machine.

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"

namespace quillmar::platform::win32 {

// The engine's own number for where its runtime came from.
enum class RuntimeKind : int { installed = 0, fixed_folder = 1 };

struct EngineDll {
  std::filesystem::path path;
  RuntimeKind kind = RuntimeKind::installed;
};

enum class RegistryRoot { current_user, local_machine };

// What the search reads of the machine.
struct RuntimeSearchSource {
  // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER as the environment gives it; empty when unset.
  std::wstring fixed_folder;
  // WEBVIEW2_RELEASE_CHANNEL_PREFERENCE=1: the preview channels before the stable one.
  bool preview_channels_first = false;
  std::filesystem::path program_folder;
  // The EBWebView value under `key` (the registry's 32-bit view); empty when there is none.
  std::function<std::wstring(RegistryRoot root, const std::wstring& key)> read_version_folder;
  std::function<bool(const std::filesystem::path& path)> is_file;
};

// The engine DLL to load, or why there is none.
Result<EngineDll> locate_webview2_engine(const RuntimeSearchSource& source);

// This machine's environment, registry and files.
RuntimeSearchSource system_runtime_search_source();

}  // namespace quillmar::platform::win32
