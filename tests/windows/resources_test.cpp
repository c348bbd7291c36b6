// The resources of the built program, read back as Windows reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const wchar_t* const program = QUILLMAR_PROGRAM;

// Returns the named entry of the version block's 040904b0 string table, copied up to its
// terminating null. It returns an empty string when the entry is missing or has zero length.
std::wstring version_string(const std::vector<char>& block, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring query = L"\\StringFileInfo\\040904b0\\" + name;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(ResourcesTest, VersionBlockNamesTheProductAndItsVersion) {
  // A size of 0 means the file has no version resource, and the block must be sized from this call
  // before it is read.
  DWORD size = GetFileVersionInfoSizeW(program, nullptr);
  ASSERT_NE(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(program, 0, size, block.data()));
  EXPECT_EQ(version_string(block, L"FileDescription"), L"Quillmar Ai");
  EXPECT_EQ(version_string(block, L"ProductName"), L"Quillmar Ai");
  EXPECT_EQ(version_string(block, L"FileVersion"), L"1.0.1");
  EXPECT_EQ(version_string(block, L"ProductVersion"), L"1.0.1");
  EXPECT_EQ(version_string(block, L"OriginalFilename"), L"quillmar.exe");
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &fixed, &length));
  auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  EXPECT_EQ(info->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(info->dwFileVersionLS, 0x00010000u);
}

class ProgramModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loading the file only as data and resources runs none of its code, yet its resources can
    // still be found.
    module_ =
        LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Returns the raw bytes of a resource, or an empty string when no resource of that name and type
  // exists.
  std::string resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(module_, found));
  }
  HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// Mirrors one 14-byte directory entry of an icon group. Without pack(2), the trailing WORD would
// be padded out to 16 bytes.
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ProgramModule, IconGroupHoldsTheSixSizes) {
  std::string group = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  // The 6-byte header holds three WORDs: reserved, type and count, with the count at offset 4.
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  // For six icons this gives 6 + 6 * 14 = 90 bytes.
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    // A width byte of 0 stands for 256 pixels.
    sizes.insert(entry.width == 0 ? 256 : entry.width);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));
  for (int size : sizes) {
    HANDLE icon = LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &parts));
    BITMAP bitmap{};
    GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    // GetIconInfo hands back bitmaps that the caller owns, so both are deleted along with the
    // icon.
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(static_cast<HICON>(icon));
  }
}

TEST_F(ProgramModule, ManifestRequiresCommonControlsSix) {
  // The raw manifest text is searched for the dependency's name and version together.
  std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos)
      << manifest;
}

// The activation context is what the system reads a program's settings from at start.
std::wstring manifest_setting(const wchar_t* name_space, const wchar_t* name) {
  // Builds an activation context from resource 1 of the program and reads one setting from the
  // given namespace. It returns an empty string, recording a failure, when the context cannot be
  // made, and an empty string when the setting is absent.
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = program;
  request.lpResourceName = MAKEINTRESOURCEW(1);  // the process manifest
  HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no activation context from the program (error " << GetLastError() << ")";
    return {};
  }
  wchar_t value[128] = {};
  SIZE_T written = 0;
  // The 128 is the buffer length in wide characters, and written receives the number of characters
  // actually stored.
  BOOL found = QueryActCtxSettingsW(0, context, name_space, name, value, 128, &written);
  // The context is released before either result is returned.
  ReleaseActCtx(context);
  return found ? std::wstring(value) : std::wstring{};
}

// Per-monitor awareness, or Windows stretches the window as a bitmap at 125 % and more. Wine 8
// cannot show its effect: it reports every process of its own as per-monitor aware, with a
// manifest or without, and any other process as unaware; so the settings are read here as the
// system reads them.
TEST(ProgramManifest, DeclaresPerMonitorAwareness) {
  // The expected value is the setting's text exactly as written, including both levels separated
  // by a comma.
  EXPECT_EQ(
      manifest_setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
      L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(manifest_setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true/pm");
}

}  // namespace
