/*
 * Builds the data that a file drag hands to a drop target. file_drop_list packs paths into a
 * DROPFILES block in global memory, and OneFormatData offers that block under one clipboard
 * format. OneFormatData owns the block it is given and frees it when destroyed, while each GetData
 * hands out a fresh copy that belongs to the caller.
 */
#pragma once

// What a drag of files carries, as the shell would hand it over.

#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmar::platform::win32::testing {

// A DROPFILES block with wide names, as in a drag or WM_DROPFILES.
inline HGLOBAL file_drop_list(const std::vector<std::filesystem::path>& paths) {
  // Each name ends in a null and one more null ends the list. For example, paths a and bc give
  // a\0bc\0\0, five wide characters after the header.
  std::wstring names;
  for (const auto& path : paths) names += path.wstring() + L'\0';
  names += L'\0';
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                               sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
  // The names start right after the header, which is where block + 1 points.
  block->pFiles = sizeof(DROPFILES);
  block->fWide = TRUE;
  std::memcpy(block + 1, names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The least a drag source's data object offers: one format, handed out as a copy.
class OneFormatData final : public IDataObject {
 public:
  OneFormatData(CLIPFORMAT format, HGLOBAL memory) : format_(format), memory_(memory) {}
  ~OneFormatData() { GlobalFree(memory_); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *out = static_cast<IDataObject*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // The counts are constants that never reach zero, so Release never deletes the object.
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // The caller gets its own copy and may free it without touching memory_, which the destructor
    // frees.
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    SIZE_T size = GlobalSize(memory_);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(copy), GlobalLock(memory_), size);
    GlobalUnlock(memory_);
    GlobalUnlock(copy);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // Even a matching format is refused with DV_E_TYMED unless the caller accepts TYMED_HGLOBAL.
    if (!format || format->cfFormat != format_) return DV_E_FORMATETC;
    return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
  }
  // Only QueryGetData and GetData serve data; the remaining methods answer E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  CLIPFORMAT format_;
  HGLOBAL memory_;
};

#pragma GCC diagnostic pop

}  // namespace quillmar::platform::win32::testing
