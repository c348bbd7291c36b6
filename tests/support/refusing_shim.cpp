// Preloaded into a test's child process: libcurl or libsodium refuses the one call that
// QUILLMAR_REFUSE names ("curl_global_init", "sodium_init", or the number of a CURLoption), as a
// library built without it or failing to start would; every other call goes on to the real
// library. An option refused as unknown may instead be named "<number>:not-built-in".
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

constexpr int kCurlFailedInit = 2;
constexpr int kCurlNotBuiltIn = 4;
constexpr int kCurlUnknownOption = 48;

bool refused(const std::string& call) {
  const char* named = ::getenv("QUILLMAR_REFUSE");
  return named != nullptr && call == named;
}

template <class Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The programs this process starts (openssl, minisign) get the real libraries.
__attribute__((constructor)) void keep_to_this_process() {
  ::unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" {

int curl_global_init(long flags) {
  if (refused("curl_global_init")) return kCurlFailedInit;
  return real<int (*)(long)>("curl_global_init")(flags);
}

// Every option value is one machine word on LP64 targets, whatever its declared type.
int curl_easy_setopt(void* handle, int option, ...) {
  va_list values;
  va_start(values, option);
  void* value = va_arg(values, void*);
  va_end(values);
  if (refused(std::to_string(option))) return kCurlUnknownOption;
  if (refused(std::to_string(option) + ":not-built-in")) return kCurlNotBuiltIn;
  return real<int (*)(void*, int, ...)>("curl_easy_setopt")(handle, option, value);
}

int sodium_init() {
  if (refused("sodium_init")) return -1;
  return real<int (*)()>("sodium_init")();
}
}
