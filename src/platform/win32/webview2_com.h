#pragma once

// COM helpers for the WebView2 host: handler objects the runtime calls back.

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/owned_handles.h"

namespace quillmar::platform::win32 {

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

}  // namespace quillmar::platform::win32
