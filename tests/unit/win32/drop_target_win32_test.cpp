// The window's OLE drop target, called as the system calls it during a drag, with a file list
// of the test's own.
#include "platform/win32/drop_target_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "unit/fs/fs_fixture.h"
#include "unit/win32/file_drag_data.h"

namespace quillmar::platform::win32 {
namespace {

namespace stdfs = std::filesystem;
using plugins::fs::FsFacility;
using plugins::fs::FsRequest;
using plugins::fs::testing::global_fs_scope;
using plugins::fs::testing::TempHome;
using quillmar::testing::write_file;
using testing::file_drop_list;
using testing::OneFormatData;

// Every effect a source can allow; the target narrows it to copy when it accepts a file drop.
constexpr DWORD kEveryEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// What the system's drag loop sees from the target: enter, one move, then the drop.
struct DragOutcome {
  DWORD enter = 0, over = 0, drop = 0;
};
// Each effect starts as allowed, the way the system passes it, and the target overwrites it with
// what it accepts. All three calls must return S_OK even when the target refuses.
DragOutcome drag_and_drop(IDropTarget& target, IDataObject& data, DWORD allowed) {
  DragOutcome outcome{allowed, allowed, allowed};
  EXPECT_EQ(target.DragEnter(&data, MK_LBUTTON, POINTL{10, 10}, &outcome.enter), S_OK);
  EXPECT_EQ(target.DragOver(MK_LBUTTON, POINTL{12, 12}, &outcome.over), S_OK);
  EXPECT_EQ(target.Drop(&data, 0, POINTL{12, 12}, &outcome.drop), S_OK);
  return outcome;
}

// The fs plugin's drag-and-drop handler hands every dropped path to its facility.
TEST(FileDropTargetTest, ADroppedFileAndFolderEnterTheFsScope) {
  // Only the dropped file and folder enter the scope. two.txt, which sits beside them but was not
  // dropped, stays forbidden, while the folder admits what lies below it, including a dot file two
  // levels down.
  TempHome home;
  stdfs::create_directories(home.outside() / "dropped/sub");
  // The non-ASCII name checks that wide paths survive the drop list.
  stdfs::path file = home.outside() / L"\u7b14\u8bb0 one.txt";
  write_file(file, "1");
  write_file(home.outside() / "two.txt", "2");
  write_file(home.outside() / "dropped/sub/.deep", "d");
  FsFacility facility({}, home.folders(), [] { return global_fs_scope(); });
  auto exists = [&](const stdfs::path& path) {
    FsRequest request;
    request.args = {{"path", utf8_from_path(path)}};
    auto answer = facility.invoke("exists", request);
    return answer ? std::string("admitted") : answer.error().message();
  };
  // Before the drop the file lies outside the scope, so the check fails with the forbidden-path
  // message.
  ASSERT_EQ(exists(file), "forbidden path: " + utf8_from_path(file));

  int drops = 0;
  auto* target = FileDropTarget::make([&](std::vector<stdfs::path> paths) {
    ++drops;
    for (const auto& path : paths) facility.allow_dropped(path);
  });
  OneFormatData data(CF_HDROP, file_drop_list({file, home.outside() / "dropped"}));
  DragOutcome outcome = drag_and_drop(*target, data, kEveryEffect);
  // Releases the reference from make; the data object lives on the stack and is not counted.
  target->Release();

  EXPECT_EQ(outcome.enter, DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(outcome.over, DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(outcome.drop, DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(exists(file), "admitted");
  EXPECT_EQ(exists(home.outside() / "two.txt"),
            "forbidden path: " + utf8_from_path(home.outside() / "two.txt"));
  EXPECT_EQ(exists(home.outside() / "dropped"), "admitted");
  EXPECT_EQ(exists(home.outside() / "dropped/sub/.deep"), "admitted");
}

// A refusal shows as DROPEFFECT_NONE at every step, and the callback never runs. The three cases
// are text instead of files, a source that allows no copy, and a target detached before the drag.
TEST(FileDropTargetTest, RefusesWhatItCannotTake) {
  TempHome home;
  write_file(home.outside() / "one.txt", "1");
  struct Case {
    const char* name;
    CLIPFORMAT format;
    DWORD allowed;
    bool detached;
  };
  const Case cases[] = {
      {"text, not files", CF_UNICODETEXT, kEveryEffect, false},
      {"files the source lets only be moved or linked", CF_HDROP, DROPEFFECT_MOVE | DROPEFFECT_LINK,
       false},
      {"files after the window went", CF_HDROP, kEveryEffect, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int drops = 0;
    auto* target = FileDropTarget::make([&](std::vector<stdfs::path>) { ++drops; });
    if (c.detached) target->detach();
    OneFormatData data(c.format, file_drop_list({home.outside() / "one.txt"}));
    DragOutcome outcome = drag_and_drop(*target, data, c.allowed);
    target->Release();
    EXPECT_EQ(outcome.enter, DWORD{DROPEFFECT_NONE});
    EXPECT_EQ(outcome.over, DWORD{DROPEFFECT_NONE});
    EXPECT_EQ(outcome.drop, DWORD{DROPEFFECT_NONE});
    EXPECT_EQ(drops, 0);
  }
}

// Queries for IUnknown and IDropTarget both return the same IDropTarget pointer and add a
// reference; an unsupported query sets the out pointer to null.
TEST(FileDropTargetTest, IsACountedComObjectOfTwoInterfaces) {
  auto* target = FileDropTarget::make([](std::vector<stdfs::path>) {});
  void* unknown = nullptr;
  void* drop_target = nullptr;
  void* other = reinterpret_cast<void*>(1);
  ASSERT_EQ(target->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(target->QueryInterface(IID_IDropTarget, &drop_target), S_OK);
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(unknown, static_cast<IDropTarget*>(target));
  EXPECT_EQ(drop_target, static_cast<IDropTarget*>(target));
  // One reference from make and one from each answered query.
  EXPECT_EQ(target->AddRef(), 4u);
  EXPECT_EQ(target->Release(), 3u);
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IDropTarget*>(drop_target)->Release();
  // With both query references released, this last Release brings the count to zero.
  EXPECT_EQ(target->Release(), 0u);
}

}  // namespace
}  // namespace quillmar::platform::win32
