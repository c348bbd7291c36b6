#pragma once

#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

namespace quillmar::platform::win32 {

// The paths a dropped file list (CF_HDROP) names, in its order.
std::vector<std::filesystem::path> dropped_paths(HDROP drop);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Takes files dragged onto the windows it is registered on (RegisterDragDrop): offers a copy for
// a drag that carries file names and refuses every other, and hands the names of a drop on.
// Used on the thread that registered it. Starts with one reference, which the maker owns.
class FileDropTarget final : public IDropTarget {
 public:
  using Handler = std::function<void(std::vector<std::filesystem::path>)>;

  static FileDropTarget* make(Handler handler);
  // Hands nothing on from now on: the system may keep the object after its owner is gone.
  void detach() { handler_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

 private:
  explicit FileDropTarget(Handler handler) : handler_(std::move(handler)) {}
  // What a drag offering `allowed` gets from here.
  DWORD effect_for(DWORD allowed) const;

  std::atomic<ULONG> references_{1};
  Handler handler_;
  bool carries_files_ = false;  // the drag over us now
};

#pragma GCC diagnostic pop

}  // namespace quillmar::platform::win32
