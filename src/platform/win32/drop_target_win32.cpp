/*
 * Accepts file drops on Windows through OLE. DragEnter checks whether the drag carries a CF_HDROP
 * list and stores the result in carries_files_. DragOver reuses that result, because it gets no
 * data object, and DragLeave clears it. Drop checks again, reads the paths and calls a copy of the
 * handler. The object is reference-counted and deletes itself when the last reference is released.
 */
#include "platform/win32/drop_target_win32.h"

#include <string>

namespace quillmar::platform::win32 {
namespace {

FORMATETC file_list_format() {
  // Asks for the file list in global memory, for every item (index -1).
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool carries_files(IDataObject* data) {
  FORMATETC format = file_list_format();
  return data && data->QueryGetData(&format) == S_OK;
}

std::vector<std::filesystem::path> files_of(IDataObject* data) {
  FORMATETC format = file_list_format();
  STGMEDIUM medium{};
  // A missing data object or a failed GetData gives no paths.
  if (!data || FAILED(data->GetData(&format, &medium))) return {};
  std::vector<std::filesystem::path> paths;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    paths = dropped_paths(static_cast<HDROP>(medium.hGlobal));
  }
  // The medium is released after the paths are copied out of it.
  ReleaseStgMedium(&medium);
  return paths;
}

}  // namespace

std::vector<std::filesystem::path> dropped_paths(HDROP drop) {
  std::vector<std::filesystem::path> paths;
  // The index 0xFFFFFFFF makes DragQueryFileW return the number of files.
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // Returns the name's length without its terminator. A zero length skips that entry.
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring path(length, L'\0');
    // length + 1 leaves room for the terminator. An entry is kept only when the copied length
    // matches the length measured before.
    if (DragQueryFileW(drop, i, path.data(), length + 1) == length) paths.emplace_back(path);
  }
  return paths;
}

FileDropTarget* FileDropTarget::make(Handler handler) {
  return new FileDropTarget(std::move(handler));
}

HRESULT STDMETHODCALLTYPE FileDropTarget::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    // Each interface pointer handed out carries its own reference, which the caller releases.
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FileDropTarget::AddRef() {
  return ++references_;
}

ULONG STDMETHODCALLTYPE FileDropTarget::Release() {
  ULONG left = --references_;
  // The last Release deletes the object.
  if (left == 0) delete this;
  return left;
}

DWORD FileDropTarget::effect_for(DWORD allowed) const {
  // A copy is offered only when the drag carries files, a handler is still attached and the source
  // allows a copy.
  return carries_files_ && handler_ && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY
                                                                   : DROPEFFECT_NONE;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL,
                                                    DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  carries_files_ = carries_files(data);
  *effect = effect_for(*effect);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = effect_for(*effect);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::DragLeave() {
  carries_files_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  carries_files_ = carries_files(data);
  *effect = effect_for(*effect);
  // The drag is over, so the stored state is cleared before the handler runs.
  carries_files_ = false;
  if (*effect == DROPEFFECT_NONE) return S_OK;
  auto paths = files_of(data);
  // A drop whose file list could not be read reports no effect and does not call the handler.
  if (paths.empty()) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // A copy of the handler: the one called may detach this target.
  auto handler = handler_;
  handler(std::move(paths));
  return S_OK;
}

}  // namespace quillmar::platform::win32
