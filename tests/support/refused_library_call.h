#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillmar::testing {

// While it lives, the child of a "threadsafe" death test starts with the refusing shim
// preloaded (QUILLMAR_REFUSING_SHIM, set by the build) and `call` refused.
class RefusedLibraryCall {
 public:
  explicit RefusedLibraryCall(const std::string& call)
      : preload_(saved("LD_PRELOAD")), refuse_(saved("QUILLMAR_REFUSE")) {
    ::setenv("LD_PRELOAD", QUILLMAR_REFUSING_SHIM, 1);
    ::setenv("QUILLMAR_REFUSE", call.c_str(), 1);
  }
  RefusedLibraryCall(const RefusedLibraryCall&) = delete;
  RefusedLibraryCall& operator=(const RefusedLibraryCall&) = delete;
  ~RefusedLibraryCall() {
    restore("LD_PRELOAD", preload_);
    restore("QUILLMAR_REFUSE", refuse_);
  }

 private:
  static std::optional<std::string> saved(const char* name) {
    const char* value = ::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>{value};
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> preload_;
  std::optional<std::string> refuse_;
};

// `text` in a death-test pattern, matching exactly it.
inline std::string literally(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view{".[]()*+?{}|^$\\"}.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

inline std::string exactly(std::string_view text) {
  return "^" + literally(text) + "$";
}

}  // namespace quillmar::testing
