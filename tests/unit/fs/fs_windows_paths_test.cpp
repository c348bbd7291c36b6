// Paths that Windows spells in more than one way, through the plugin: each is admitted or
// refused as the folder it names, not as its spelling.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/path_text.h"
#include "platform/win32/windows_api.h"
#include "support/result_matchers.h"
#include "support/symbolic_link.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;

std::wstring short_form(const stdfs::path& path) {
  std::wstring text(GetShortPathNameW(path.c_str(), nullptr, 0), L'\0');
  text.resize(GetShortPathNameW(path.c_str(), text.data(), static_cast<DWORD>(text.size())));
  return text;
}

// %TMP%, which GetTempPathW reads first, set for one test.
class TemporaryFolderVariable {
 public:
  explicit TemporaryFolderVariable(const std::wstring& value) {
    DWORD size = GetEnvironmentVariableW(L"TMP", nullptr, 0);
    if (size > 0) {
      std::wstring old(size, L'\0');
      old.resize(GetEnvironmentVariableW(L"TMP", old.data(), size));
      old_ = old;
    }
    SetEnvironmentVariableW(L"TMP", value.c_str());
  }
  ~TemporaryFolderVariable() { SetEnvironmentVariableW(L"TMP", old_ ? old_->c_str() : nullptr); }
  TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
  TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

 private:
  std::optional<std::wstring> old_;
};

FsRequest write_request(const std::string& path, std::string_view text) {
  FsRequest request;
  request.headers = {{"path", path}};
  request.body = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  return request;
}

using WindowsPathTest = FsFixture;

// A long user name gives %TMP% as C:\Users\JOHNDO~1\AppData\Local\Temp. Wine, too, makes up a
// short name for a long one and opens a folder by it, as NTFS does.
TEST(WindowsTemporaryFolderTest, ShortFormOfTheTemporaryFolderAdmitsItsFiles) {
  TempHome home;
  const stdfs::path temp = home.outside() / "temporary folder of a long user name";
  stdfs::create_directories(temp);
  const std::wstring short_temp = short_form(temp);
  ASSERT_NE(short_temp, temp.native()) << "no short name";
  TemporaryFolderVariable variable(short_temp);

  auto resolved = home.folders().resolve(platform::KnownFolder::temp);
  ASSERT_THAT(resolved, IsOk());
  EXPECT_EQ(*resolved, temp);

  FsFacility facility({}, home.folders(), [] { return global_fs_scope(); });
  const std::string note = (temp / "note.txt").string();
  auto written = facility.invoke("write_file", write_request(note, "in temp"));
  ASSERT_THAT(written, IsOk());
  EXPECT_EQ(read_file(temp / "note.txt"), "in temp");
  FsRequest read;
  read.args = {{"path", "note.txt"}, {"options", {{"baseDir", 12}}}};
  auto answer = facility.invoke("read_text_file", read);
  ASSERT_THAT(answer, IsOk());
  EXPECT_EQ(text_of(std::get<Bytes>(*answer)), "in temp");
}

// "\\?\" asks Windows to take a path as written: it names the file its rest names. A network
// path stays one, and is in the scope only where the scope holds that share; it is not the
// folder of the same name on the working folder's drive.
TEST_F(WindowsPathTest, VerbatimPathsAreTheirPathsAndNetworkPathsStayNetworkPaths) {
  write_file(home.home() / "note.txt", "note");
  const std::string local = home_path("note.txt");
  ASSERT_EQ(local.substr(1, 2), ":\\");
  const std::string share = "\\\\" + local.substr(3);  // \\users\<name>\... without the drive

  EXPECT_EQ(text_of(bytes_of("read_file", {{"path", "\\\\?\\" + local}})), "note");
  EXPECT_EQ(json_of("exists", {{"path", "\\\\?\\" + local}}), true);
  auto written =
      facility.invoke("write_file", write_request("\\\\?\\" + home_path("new.txt"), "n"));
  ASSERT_THAT(written, IsOk());
  EXPECT_EQ(read_file(home.home() / "new.txt"), "n");

  struct Case {
    std::string path;
    std::string shown;
  };
  // "\\users\<name>": ".." stops there, as at a drive's root.
  const std::string share_root = share.substr(0, share.find('\\', share.find('\\', 2) + 1));
  const Case refused[] = {
      {share, share},
      {"\\\\?\\UNC\\" + share.substr(2), share},
      {"//" + stdfs::path(local.substr(3)).generic_string(), share},
      {share_root + "\\..\\..\\" + local.substr(3), share_root + "\\" + local.substr(3)},
      // A volume or device spelled with the prefix names no folder of the scope.
      {"\\\\?\\GLOBALROOT\\" + local.substr(3), "\\\\?\\GLOBALROOT\\" + local.substr(3)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(error_of("read_file", {{"path", c.path}}), "forbidden path: " + c.shown);
    auto write = facility.invoke("write_file", write_request(c.path, "overwritten"));
    EXPECT_THAT(write, FailsWithMessage("forbidden path: " + c.shown));
  }
  EXPECT_EQ(read_file(home.home() / "note.txt"), "note");
}

// Paths longer than MAX_PATH (260). A last name is opened below its folder's handle, which has no
// such limit; a folder is opened by its whole path, through the "\\?\" form that has none.
TEST_F(WindowsPathTest, PathsLongerThanMaxPath) {
  const std::string long_name = std::string(200, 'n') + ".txt";
  stdfs::path deep = home.home();
  while (deep.native().size() <= MAX_PATH) {
    deep /= std::string(40, 'd');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep.native()).c_str(), nullptr));
  }
  const stdfs::path shallow = home.home() / std::string(40, 'd');
  struct Case {
    const char* name;
    stdfs::path path;
  };
  const Case cases[] = {
      {"a long last name", shallow / long_name},
      {"a long folder", deep / "note.txt"},
      {"a long folder and a long name", deep / long_name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.path.native().size(), static_cast<std::size_t>(MAX_PATH));
    const std::string path = c.path.string();
    if (quillmar::testing::running_under_wine()) {
      // Wine opens such a folder by its plain path too, so it cannot show the limit that the
      // "\\?\" form lifts. Its GetFinalPathNameByHandleW reads the name into a buffer of MAX_PATH
      // and fails with ERROR_MORE_DATA, where Windows answers with the length it needs: neither a
      // folder's real path nor an entry's own name can be had here, and a command that needs
      // them fails with that error.
      auto read = call("read_file", {{"path", path}});
      if (c.path.parent_path() != deep) {
        ASSERT_TRUE(facility.invoke("write_file", write_request(path, c.name)));
        read = call("read_file", {{"path", path}});
        EXPECT_TRUE(DeleteFileW((L"\\\\?\\" + c.path.native()).c_str()));
      }
      ASSERT_FALSE(read);
      EXPECT_NE(read.error().message().find("More data available"), std::string::npos)
          << read.error().message();
      continue;
    }
    auto written = facility.invoke("write_file", write_request(path, c.name));
    ASSERT_THAT(written, IsOk());
    EXPECT_EQ(text_of(bytes_of("read_file", {{"path", path}})), c.name);
    EXPECT_EQ(json_of("exists", {{"path", path}}), true);
    json_of("remove", {{"path", path}});
    EXPECT_EQ(json_of("exists", {{"path", path}}), false);
  }
  // The fixture's clean-up takes plain paths.
  for (stdfs::path folder = deep; folder != home.home(); folder = folder.parent_path()) {
    EXPECT_TRUE(RemoveDirectoryW((L"\\\\?\\" + folder.native()).c_str()));
  }
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
