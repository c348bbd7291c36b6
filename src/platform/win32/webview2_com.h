#pragma once

// Ownership helpers for the COM objects and strings the WebView2 host holds.

#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/utf16.h"

namespace quillmar::platform::win32 {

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

// A UTF-16 text the callee allocated with CoTaskMemAlloc; freed here.
class TaskMemText {
 public:
  TaskMemText() = default;
  TaskMemText(const TaskMemText&) = delete;
  TaskMemText& operator=(const TaskMemText&) = delete;
  ~TaskMemText() { CoTaskMemFree(text_); }

  LPWSTR* out() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  std::string utf8() const { return text_ ? to_utf8(text_) : std::string{}; }

 private:
  LPWSTR text_ = nullptr;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A handler object the runtime calls back: answers for IUnknown and its own interface id and
// forwards Invoke to a function. Starts with one reference, which ComPtr::adopt takes.
template <class Interface, const IID& kIid, class... Args>
class Callback final : public Interface {
 public:
  using Function = std::function<HRESULT(Args...)>;

  static ComPtr<Interface> make(Function function) {
    return ComPtr<Interface>::adopt(new Callback(std::move(function)));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  explicit Callback(Function function) : function_(std::move(function)) {}

  std::atomic<ULONG> references_{1};
  Function function_;
};

#pragma GCC diagnostic pop

// "0x80070002" for an HRESULT, the form error texts show.
std::string hresult_text(HRESULT result);

}  // namespace quillmar::platform::win32
