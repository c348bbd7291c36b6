// File choosers as the shell's common item dialogs, without an owner window, each on a thread of
// its own with COM in a single-threaded apartment as the dialogs require.
#include <filesystem>
#include <optional>

#include "platform/file_dialog.h"
#include "platform/win32/dialog_threads.h"
#include "platform/win32/owned_handles.h"
#include "platform/win32/utf16.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

using Paths = std::vector<std::string>;
namespace fs = std::filesystem;

// Reads the item's file-system path as UTF-8; a failed lookup or a null string gives no value, and
// the callers then skip that item.
std::optional<std::string> path_of(IShellItem* item) {
  win32::CoTaskString path;
  HRESULT result = item->GetDisplayName(SIGDN_FILESYSPATH, path.out());
  if (FAILED(result) || path.get() == nullptr) return std::nullopt;
  return path.utf8();
}

// The filter texts must outlive the dialog's Show().
struct FilterTexts {
  std::vector<std::wstring> names;
  std::vector<std::wstring> patterns;
  std::vector<COMDLG_FILTERSPEC> specs;
};

// Builds one filter per request entry, its extensions joined as "*.md;*.txt", or "*.*" when the
// entry lists none.
FilterTexts filter_texts(const FileDialogRequest& request) {
  FilterTexts texts;
  for (const auto& filter : request.filters) {
    std::wstring patterns;
    for (const auto& extension : filter.extensions) {
      if (!patterns.empty()) patterns += L';';
      patterns += L"*." + win32::to_utf16(extension);
    }
    texts.names.push_back(win32::to_utf16(filter.name));
    texts.patterns.push_back(patterns.empty() ? L"*.*" : patterns);
  }
  // The specs point into the strings, so they are made only once both vectors are complete; taken
  // earlier, a growing vector could move the strings they point at.
  for (std::size_t i = 0; i < texts.names.size(); ++i) {
    texts.specs.push_back({texts.names[i].c_str(), texts.patterns[i].c_str()});
  }
  return texts;
}

void start_at(IFileDialog* dialog, const std::string& default_path) {
  if (default_path.empty()) return;
  fs::path path{win32::to_utf16(default_path)};
  std::error_code error;
  // A default path that is an existing folder opens the dialog inside it; anything else, a failed
  // check included, is taken as a file, so "C:\notes\a.md" shows "C:\notes" with "a.md" filled in.
  fs::path folder = fs::is_directory(path, error) ? path : path.parent_path();
  if (folder != path) dialog->SetFileName(path.filename().c_str());
  win32::ComPtr<IShellItem> item;
  // A folder the shell cannot parse is left unset, and the dialog then starts where it would by
  // default.
  if (!folder.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                            reinterpret_cast<void**>(item.out())))) {
    dialog->SetFolder(item.get());
  }
}

Paths chosen_paths(IFileDialog* dialog, const FileDialogRequest& request) {
  Paths paths;
  if (request.mode == FileDialogMode::open) {
    win32::ComPtr<IShellItemArray> items;
    // Open mode made the dialog through IID_IFileOpenDialog, so the pointer really is that
    // interface here.
    if (FAILED(static_cast<IFileOpenDialog*>(dialog)->GetResults(items.out()))) return paths;
    // Stays 0 if GetCount fails, so the loop then adds nothing.
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
      win32::ComPtr<IShellItem> item;
      if (SUCCEEDED(items->GetItemAt(i, item.out()))) {
        if (auto path = path_of(item.get())) paths.push_back(std::move(*path));
      }
    }
    return paths;
  }
  win32::ComPtr<IShellItem> item;
  if (SUCCEEDED(dialog->GetResult(item.out()))) {
    if (auto path = path_of(item.get())) paths.push_back(std::move(*path));
  }
  return paths;
}

// Runs on the dialog thread; no paths when the user cancelled or the dialog cannot be shown.
Paths show_file_dialog(const FileDialogRequest& request) {
  // Declared before the dialog so that it is destroyed after it, keeping COM set up on this thread
  // for as long as the dialog object exists.
  win32::ComApartment apartment;
  bool save = request.mode == FileDialogMode::save;
  win32::ComPtr<IFileDialog> dialog;
  if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                              CLSCTX_INPROC_SERVER,
                              save ? IID_IFileSaveDialog : IID_IFileOpenDialog,
                              reinterpret_cast<void**>(dialog.out())))) {
    return {};
  }
  // Adds to the options the dialog already has rather than replacing them, so the shell's defaults
  // stay.
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM;
  if (save) options |= FOS_OVERWRITEPROMPT;
  // Multiple selection and folder picking apply only to opening; a save dialog ignores both
  // request fields.
  if (!save && request.multiple) options |= FOS_ALLOWMULTISELECT;
  if (!save && request.directory) options |= FOS_PICKFOLDERS;
  dialog->SetOptions(options);
  if (!request.title.empty()) dialog->SetTitle(win32::to_utf16(request.title).c_str());
  FilterTexts filters = filter_texts(request);
  // File types are not set when folders are picked.
  if (!filters.specs.empty() && !request.directory) {
    dialog->SetFileTypes(static_cast<UINT>(filters.specs.size()), filters.specs.data());
  }
  start_at(dialog.get(), request.default_path);
  // A cancelled dialog also fails Show, so cancelling and a dialog that cannot be shown both give
  // an empty list.
  if (FAILED(dialog->Show(nullptr))) return {};
  return chosen_paths(dialog.get(), request);
}

}  // namespace

Result<Paths> pick_and_wait(MainThreadQueue& main_thread, const FileDialogRequest& request) {
  // The request is captured by value at each step, so the dialog thread works on its own copy.
  return start_and_wait<Paths>(main_thread, [request](std::promise<Paths> answer) {
    win32::show_on_dialog_thread(
        std::move(answer), [request] { return show_file_dialog(request); },
        [](Paths paths) { return paths; }, Paths{});
  });
}

}  // namespace quillmar::platform
