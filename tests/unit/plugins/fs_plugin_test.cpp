/*
 * Calls the fs plugin directly, past the access table, to test its path scope. The global scope
 * admits the sandbox home and temp folders, a dropped folder or file adds itself, and any other
 * path is refused with "forbidden path". Other tests check that unknown command names are not
 * found. Sixteen calls made at once each get their own answer.
 */
#include <string>
#include <vector>

#include "plugins/fs/fs_global_scope.h"
#include "support/result_matchers.h"
#include "unit/plugins/plugin_app_fixture.h"

namespace quillmar::plugins::testing {
namespace {

using framework::Bytes;

class FsPluginTest : public PluginCallTest {
 protected:
  // Gives a command's byte answer, or empty bytes after recording a failure when the call fails or
  // answers JSON.
  Bytes bytes_of(std::string command, nlohmann::json args) {
    auto answer = call("fs", command, std::move(args));
    if (!answer) {
      ADD_FAILURE() << command << ": " << answer.error().debug();
      return {};
    }
    auto* bytes = std::get_if<Bytes>(&*answer);
    if (bytes == nullptr) ADD_FAILURE() << command << " answered JSON";
    return bytes ? *bytes : Bytes{};
  }

  // Both folders lie under the sandbox's outside tree, which the global scope does not admit;
  // dropped enters the scope only through drop().
  TempDir dropped{sandbox().outside()};
  TempDir outside{sandbox().outside()};
};

TEST_F(FsPluginTest, ADroppedFolderIsInScopeAndAPathOutsideItIsRefused) {
  drop({dropped.path()});
  write_file(outside.path() / "secret.txt", "keep out");

  // A missing name inside the admitted folder answers false rather than being refused.
  EXPECT_EQ(json_of("fs", "exists", {{"path", dropped / "nothing-yet"}}), false);
  std::string text = "first line\nsecond line\n";
  // The text goes as the body, with path and options as headers.
  auto wrote = call("fs", "write_text_file", Bytes(text.begin(), text.end()),
                    {{"path", dropped / "notes.txt"}, {"options", "{}"}});
  ASSERT_THAT(wrote, IsOk());
  EXPECT_EQ(read_file(dropped.path() / "notes.txt"), text);
  Bytes read = bytes_of("read_text_file", {{"path", dropped / "notes.txt"}});
  EXPECT_EQ(std::string(read.begin(), read.end()), text);
  // With recursive set, both missing levels are created.
  json_of("fs", "mkdir", {{"path", dropped / "deeper/still"}, {"options", {{"recursive", true}}}});
  EXPECT_TRUE(std::filesystem::is_directory(dropped.path() / "deeper/still"));

  EXPECT_EQ(error_of("fs", "read_text_file", {{"path", outside / "secret.txt"}}),
            "forbidden path: " + (outside / "secret.txt").string());
  auto refused = call("fs", "write_file", Bytes{1, 2}, {{"path", outside / "new.txt"}});
  EXPECT_THAT(refused, FailsWithMessage("forbidden path: " + (outside / "new.txt").string()));
  // A path that climbs out of the dropped folder through '..' is resolved before the check, and
  // the error names the resolved path.
  EXPECT_EQ(error_of("fs", "read_text_file",
                     {{"path", (dropped / "../").string() + outside.path().filename().string() +
                                   "/secret.txt"}}),
            "forbidden path: " + (outside / "secret.txt").string());
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "new.txt"));
}

TEST_F(FsPluginTest, TheGlobalScopeAdmitsTheHomeAndTempFoldersAndNothingElse) {
  // The global scope holds 116 allow entries, so any change to that count fails here.
  ASSERT_EQ(fs_global_scope(app.context().access).allow.size(), 116u);
  TempDir in_home{sandbox().home()};
  TempDir in_temp{sandbox().temp()};
  std::filesystem::create_directories(in_home.path() / "a/b");
  // A dot file two levels down is still readable, so the home scope admits dot names at depth.
  write_file(in_home.path() / "a/b/.hidden", "deep");
  write_file(in_temp.path() / "t.txt", "temp");
  write_file(outside.path() / "o.txt", "outside");

  Bytes deep = bytes_of("read_file", {{"path", in_home / "a/b/.hidden"}});
  EXPECT_EQ(std::string(deep.begin(), deep.end()), "deep");
  Bytes temp = bytes_of("read_file", {{"path", in_temp / "t.txt"}});
  EXPECT_EQ(std::string(temp.begin(), temp.end()), "temp");
  // The home folder itself is in scope, not only what lies under it.
  EXPECT_EQ(json_of("fs", "exists", {{"path", sandbox().home().string()}}), true);
  EXPECT_EQ(error_of("fs", "read_file", {{"path", outside / "o.txt"}}),
            "forbidden path: " + (outside / "o.txt").string());
}

TEST_F(FsPluginTest, ADroppedFileIsInScopeButNotItsNeighbours) {
  write_file(dropped.path() / "picked.txt", "picked");
  write_file(dropped.path() / "neighbour.txt", "neighbour");
  // Dropping one file admits that file alone.
  drop({dropped.path() / "picked.txt"});

  Bytes read = bytes_of("read_file", {{"path", dropped / "picked.txt"}});
  EXPECT_EQ(std::string(read.begin(), read.end()), "picked");
  EXPECT_EQ(error_of("fs", "read_file", {{"path", dropped / "neighbour.txt"}}),
            "forbidden path: " + (dropped / "neighbour.txt").string());
}

TEST_F(FsPluginTest, CommandsTheFacilityDoesNotAnswerAreNotFound) {
  // watch, unwatch, a near name and an empty name each get "not found".
  for (std::string command : {"watch", "unwatch", "read_text", ""}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(error_of("fs", command, {{"paths", {dropped.path().string()}}}),
              "Command " + command + " not found");
  }
}

TEST_F(FsPluginTest, ManyCallsAtOnceEachGetTheirOwnAnswer) {
  drop({dropped.path()});
  // File i holds i+1 bytes, so each size answer shows which call it belongs to.
  constexpr int kFiles = 16;
  for (int i = 0; i < kFiles; ++i) {
    write_file(dropped.path() / ("f" + std::to_string(i)), std::string(i + 1, 'x'));
  }
  std::vector<std::future<framework::InvokeResult>> answers;
  for (int i = 0; i < kFiles; ++i) {
    answers.push_back(
        std::async(std::launch::async, [this, i, path = dropped / ("f" + std::to_string(i))] {
          return call("fs", "size", nlohmann::json{{"path", path}});
        }));
  }
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(i);
    auto answer = answers[i].get();
    ASSERT_THAT(answer, IsOk());
    EXPECT_EQ(std::get<nlohmann::json>(*answer), i + 1);
  }
}

}  // namespace
}  // namespace quillmar::plugins::testing
