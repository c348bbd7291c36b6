#pragma once

// Move-only owners of the Windows handles, COM references and system memory this backend holds.
// Each has an empty state (no handle) that its destructor leaves alone.

#include <string>
#include <utility>

#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform::win32 {

// A kernel handle closed with CloseHandle. Both null and INVALID_HANDLE_VALUE count as empty, as
// the API uses either for "none" depending on the call.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  // Hands the handle to a new owner; this one is empty afterwards.
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (*this) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A UTF-16 text the callee allocated with CoTaskMemAlloc (known-folder paths, dialog results,
// WebView2 strings); freed here.
class CoTaskString {
 public:
  CoTaskString() = default;
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  ~CoTaskString() { CoTaskMemFree(text_); }

  // For out-parameters: drops what it held and lends its slot.
  LPWSTR* out() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  const wchar_t* get() const { return text_; }
  std::string utf8() const { return text_ ? to_utf8(text_) : std::string{}; }

 private:
  LPWSTR text_ = nullptr;
};

// Memory the system hands out with LocalAlloc (FormatMessage buffers, SID strings, security
// descriptors, split command lines); freed here.
template <class T>
class LocalMemory {
 public:
  LocalMemory() = default;
  explicit LocalMemory(T* memory) : memory_(memory) {}
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  ~LocalMemory() {
    if (memory_ != nullptr) LocalFree(memory_);
  }

  // For out-parameters: drops what it held and lends its slot.
  T** out() {
    if (auto* memory = std::exchange(memory_, nullptr)) LocalFree(memory);
    return &memory_;
  }
  T* get() const { return memory_; }

 private:
  T* memory_ = nullptr;
};

// One reference to a COM object; empty when it holds none. Move-only.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds (an out-parameter, a new object).
  static ComPtr adopt(T* raw) {
    ComPtr ptr;
    ptr.raw_ = raw;
    return ptr;
  }
  // Adds a reference of its own (an in-parameter kept past the call).
  static ComPtr share(T* raw) {
    if (raw) raw->AddRef();
    return adopt(raw);
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      raw_ = std::exchange(other.raw_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  T& operator*() const { return *raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out-parameters: drops what it held and lends its slot.
  T** out() {
    reset();
    return &raw_;
  }
  void reset() {
    if (auto* raw = std::exchange(raw_, nullptr)) raw->Release();
  }
  // The same object through another interface; empty when it has none.
  template <class U>
  ComPtr<U> query(const IID& iid) const {
    ComPtr<U> other;
    if (raw_) raw_->QueryInterface(iid, reinterpret_cast<void**>(other.out()));
    return other;
  }

 private:
  T* raw_ = nullptr;
};

// COM on the current thread for the scope's lifetime. A thread that already has another
// apartment keeps it, and the scope then leaves it alone.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
      : initialised_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

}  // namespace quillmar::platform::win32
