/*
 * Tests that the fs plugin's path scope admits paths under the allowed base folders and refuses
 * every other path it is given, each command going through the FsFixture helpers or through an
 * FsFacility built here with a callback that supplies the scope entries. A refusal reads
 * "forbidden path: " and then the path, so the expected texts also show how a path is spelled once
 * dots are folded and file URLs are made plain paths. Platform differences are chosen at run time
 * from native_path_rules. The facility asks the callback for entries when a command needs them,
 * keeps only a compile that succeeded, and allow_dropped widens the scope without lifting a deny.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/path_text.h"
#include "support/result_matchers.h"
#include "support/symbolic_link.h"
#include "support/temp_dir.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;
using quillmar::testing::make_symbolic_link;

using ScopeTest = FsFixture;

// The allow list is pinned by its size and by its first and last entries, and its duplicates must
// survive: $APPCONFIG appears four times and $HOME twice, so removing duplicates or reordering the
// list fails this test.
TEST(GlobalScopeShapeTest, HoldsTheDuplicatedEntries) {
  auto scope = global_fs_scope();
  ASSERT_EQ(scope.allow.size(), 116u);
  EXPECT_EQ(scope.allow.front(), nlohmann::json({{"path", "$APPCONFIG"}}));
  EXPECT_EQ(scope.allow.back(), nlohmann::json({{"path", "$VIDEO/**"}}));
  EXPECT_EQ(
      std::count(scope.allow.begin(), scope.allow.end(), nlohmann::json({{"path", "$APPCONFIG"}})),
      4);
  EXPECT_EQ(std::count(scope.allow.begin(), scope.allow.end(), nlohmann::json({{"path", "$HOME"}})),
            2);
}

TEST_F(ScopeTest, AdmitsTheHomeFolderAndAllItHolds) {
  stdfs::create_directories(home.home() / "a/b/c");
  write_file(home.home() / "a/b/c/deep.txt", "deep");
  write_file(home.home() / "top.txt", "top");
  write_file(home.home() / ".profile", "dot");
  stdfs::create_directories(home.home() / ".config/app");
  write_file(home.home() / ".config/app/settings.json", "{}");

  struct Case {
    const char* name;
    std::string path;
    bool exists;
  };
  // A missing file below home is still in scope, so exists answers false for it rather than
  // refusing it. "a/b/../../top.txt" climbs two folders and lands on home's top.txt, so it is
  // admitted. The temp folder and the program's folder are admitted alongside home.
  const std::vector<Case> cases = {
      {"the home folder itself", home.home().string(), true},
      {"a file directly in it", home_path("top.txt"), true},
      {"a path at any depth", home_path("a/b/c/deep.txt"), true},
      {"a dot-file", home_path(".profile"), true},
      {"a file in a dot-folder", home_path(".config/app/settings.json"), true},
      {"a missing file below it", home_path("a/none/x.txt"), false},
      {"dots that stay inside", home_path("a/b/../../top.txt"), true},
      {"a file URL", file_url(home.home() / "top.txt"), true},
      {"the temp folder", home.temp().string(), true},
      {"the program's folder", home.program_folder().string(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_of("exists", {{"path", c.path}}), c.exists);
  }
}

// The scope compares names as the file system does. Where names differ in case or hold a "\\"
// (Linux), such a path is another entry, beside the home folder and outside it: everything the
// page can do there is refused. Where letters fold and "\\" separates (Windows), the upper-case
// name is the home folder itself and "\\x" is its folder "x", and the page reads what is there.
TEST_F(ScopeTest, NamesCompareAsTheFileSystemCompares) {
  // Builds a sibling of the home folder whose name differs only in case. Each char goes through
  // unsigned char because std::toupper is undefined for negative values other than EOF.
  std::string upper_name = home.home().filename().string();
  for (char& c : upper_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string upper = (home.home().parent_path() / upper_name).string();
  // On Linux the backslash is a plain character, which makes the name a sibling entry "<home>\x".
  // On Windows it is a separator, which makes the same text home's folder x.
  const std::string backslash = home.home().string() + "\\x";
  stdfs::create_directories(upper);
  stdfs::create_directories(backslash);
  write_file(stdfs::path(upper) / "top.txt", "other");
  write_file(stdfs::path(backslash) / "top.txt", "other");
  write_file(home.home() / "top.txt", "top");
  // Where names fold, upper is home itself: the write to upper's top.txt lands in home and is then
  // overwritten with "top". Where they do not fold, upper keeps its own "other".
  bool folds = platform::native_path_rules().ascii_case_insensitive;
  if (!folds) write_file(home.home() / "x", "x");
  for (const std::string& folder : {upper, backslash}) {
    const std::string file = folder + "/top.txt";
    SCOPED_TRACE(file);
    if (folds) {
      // Where names fold, both reads succeed: the upper-case name gives home's "top", and "\x"
      // gives home/x/top.txt, which holds "other".
      EXPECT_EQ(text_of(bytes_of("read_file", {{"path", file}})),
                folder == upper ? "top" : "other");
      continue;
    }
    // Every command is refused, and the message repeats the path as it was given.
    const std::string refused = "forbidden path: ";
    EXPECT_EQ(error_of("read_file", {{"path", file}}), refused + file);
    EXPECT_EQ(error_of("exists", {{"path", file}}), refused + file);
    EXPECT_EQ(error_of("mkdir", {{"path", folder + "/new"}}), refused + folder + "/new");
    EXPECT_EQ(error_of("remove", {{"path", file}}), refused + file);
    // A copy from inside the scope is still refused on its destination alone.
    EXPECT_EQ(error_of("copy_file", {{"fromPath", home_path("top.txt")}, {"toPath", file}}),
              refused + file);
    // A rename to a destination inside the scope is still refused on its source.
    EXPECT_EQ(error_of("rename", {{"oldPath", file}, {"newPath", home_path("moved")}}),
              refused + file);
    // write_file takes its path from the headers. The write is refused, and the file's unchanged
    // "other" shows that nothing reached it.
    FsRequest write;
    write.headers = {{"path", file}};
    auto written = facility.invoke("write_file", write);
    EXPECT_THAT(written, FailsWithMessage(refused + file));
    EXPECT_EQ(read_file(file), "other");
  }
}

TEST_F(ScopeTest, RefusesPathsOutside) {
  write_file(home.outside() / "secret.txt", "secret");
  struct Case {
    const char* name;
    std::string path;
    std::string shown;
  };
  // shown is the path the message reports: dots folded, and URLs turned into their path. For
  // example home_folder()/".." is reported as home_folder()'s parent. The extended name shares the
  // home folder's text as a prefix but is a sibling, so containment has to be judged by whole
  // names, not by text prefix.
  const std::vector<Case> cases = {
      {"a system file", system_file().path, system_file().path},
      {"a folder outside every base folder", (home.outside() / "secret.txt").string(),
       (home.outside() / "secret.txt").string()},
      {"dots that climb out", home.climbing_to(home.outside() / "secret.txt"),
       (home.outside() / "secret.txt").string()},
      {"the parent of the home folder", (home.home_folder() / "..").string(),
       home.home_folder().parent_path().string()},
      {"a name that extends the home folder's", home.home_folder().string() + "x/a",
       (stdfs::path(home.home_folder().string() + "x") / "a").string()},
      {"a file URL outside", system_file().url, system_file().path},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of("read_file", {{"path", c.path}}), "forbidden path: " + c.shown);
  }
}

TEST_F(ScopeTest, LinksCannotLeadOutside) {
  write_file(home.outside() / "secret.txt", "secret");
  write_file(home.home() / "inside.txt", "inside");
  // Wine 8 makes no links (CreateSymbolicLinkW answers success and makes nothing; reparse
  // points cannot be set): there, nothing of this can be shown.
  if (!make_symbolic_link(home.outside(), home.home() / "escape")) {
    ASSERT_TRUE(quillmar::testing::running_under_wine()) << "no symbolic link could be made";
    return;
  }
  ASSERT_TRUE(make_symbolic_link(home.outside() / "secret.txt", home.home() / "secret-link"));
  ASSERT_TRUE(make_symbolic_link(home.outside() / "planted.txt", home.home() / "dangling"));
  ASSERT_TRUE(make_symbolic_link(home.home() / "inside.txt", home.home() / "inside-link"));

  // The scope is judged by where a link leads: escape points outside, so the file below it is
  // refused. The message still shows the path as given, not the link's target.
  const std::string escape = home_path("escape/secret.txt");
  EXPECT_EQ(error_of("read_file", {{"path", escape}}), "forbidden path: " + escape);
  EXPECT_EQ(error_of("read_file", {{"path", home_path("secret-link")}}),
            "forbidden path: " + home_path("secret-link"));
  EXPECT_EQ(error_of("mkdir", {{"path", home_path("escape/new")}}),
            "forbidden path: " + home_path("escape/new"));

  // A dangling link would create its target outside.
  FsRequest write;
  // The link's target does not exist yet. If the write were allowed it would create planted.txt
  // outside, so the check at 160 confirms that no file appeared there.
  write.headers = {{"path", home_path("dangling")}};
  const std::string planted = "planted";
  write.body = {reinterpret_cast<const std::uint8_t*>(planted.data()), planted.size()};
  auto written = facility.invoke("write_file", write);
  EXPECT_THAT(written, FailsWithMessage("forbidden path: " + home_path("dangling")));
  EXPECT_FALSE(stdfs::exists(home.outside() / "planted.txt"));

  // The link itself is inside: it may be looked at and removed, which leaves its target alone.
  EXPECT_EQ(json_of("lstat", {{"path", home_path("secret-link")}})["isSymlink"], true);
  // remove works on the link itself. symlink_status does not follow the link, which lets the next
  // check see the link gone while its target stays.
  json_of("remove", {{"path", home_path("secret-link")}});
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(home.home() / "secret-link")));
  EXPECT_TRUE(stdfs::exists(home.outside() / "secret.txt"));

  ASSERT_TRUE(make_symbolic_link(home.home() / "loop-b", home.home() / "loop-a"));
  ASSERT_TRUE(make_symbolic_link(home.home() / "loop-a", home.home() / "loop-b"));
  // Two links that point at each other are reported as a link loop, not as a forbidden path.
  EXPECT_EQ(error_of("read_file", {{"path", home_path("loop-a")}}),
            "too many levels of symbolic links in path: " + home_path("loop-a"));

  // A link that stays inside works.
  EXPECT_EQ(text_of(bytes_of("read_file", {{"path", home_path("inside-link")}})), "inside");
}

TEST_F(ScopeTest, BaseDirectoryNumbersJoinTheirFolder) {
  write_file(home.home() / "note.txt", "note");
  // from_home spells a path relative to the home folder, so the outside file becomes a relative
  // path that climbs out with "..".
  auto from_home = [&](const stdfs::path& path) {
    return path.lexically_relative(home.home_folder()).generic_string();
  };
  auto home_dir = [](const std::string& path) {
    return nlohmann::json{{"path", path}, {"options", {{"baseDir", 21}}}};
  };
  // 21 is $HOME in the number table checked in known_folders_test, so the relative path is joined
  // to the home folder.
  EXPECT_EQ(text_of(bytes_of("read_file", home_dir(from_home(home.home() / "note.txt")))), "note");
  // The joined path is folded before the check, and the message shows the folded outside path.
  EXPECT_EQ(error_of("read_file", home_dir(from_home(home.outside() / "x"))),
            "forbidden path: " + (home.outside() / "x").string());
  EXPECT_EQ(error_of("read_file", {{"path", "x"}, {"options", {{"baseDir", 99}}}}),
            "unknown base directory: 99");
  // Linux has a runtime folder only where the session names one; Windows has none of its own
  // and takes the temp folder.
  const std::string runtime =
      error_of("read_file", {{"path", "x"}, {"options", {{"baseDir", 22}}}});
  // 22 is $RUNTIME. On Windows it becomes the temp folder, so "x" is in scope and fails only
  // because it is missing. On Linux the environment has no XDG_RUNTIME_DIR, so the folder itself
  // cannot be resolved.
  if (platform::native_path_rules().backslash_separates) {
    EXPECT_EQ(runtime, "failed to open file at path: " + (home.temp() / "x").string() +
                           " with error: " + system_text(platform::FileErrorCode::not_found));
  } else {
    EXPECT_EQ(runtime, "no $RUNTIME folder on this machine (XDG_RUNTIME_DIR is not set)");
  }
}

// A base folder reached through a link admits what is below it, by its own name and where the
// link leads. Linux: $HOME through a link made here. Windows: $DOCUMENT, a link to the Unix home
// folder under Wine (there a test cannot make links); on Windows mostly a plain folder.
TEST(ScopeCompileTest, BaseFolderReachedThroughALink) {
  TempHome home;
  std::optional<platform::KnownFolders> folders;
  std::optional<quillmar::testing::TempDir> documents_folder;
  stdfs::path base;
  // On Windows the base is the resolved Documents folder. On Linux it is a link to the home
  // folder, and HOME is set to the link's path so that $HOME resolves through the link.
  if (platform::native_path_rules().backslash_separates) {
    folders = home.folders();
    auto documents = folders->resolve(platform::KnownFolder::document);
    ASSERT_THAT(documents, IsOk());
    base = documents_folder.emplace(*documents).path();
  } else {
    base = home.root() / "home-link";
    ASSERT_TRUE(make_symbolic_link(home.home(), base));
    folders.emplace(platform::FolderIdentity{"com.quillmar.app", "quillmar", {}},
                    environment_of({{"HOME", base.string()}}));
  }
  // Where the system says the folder is; the library cannot read every link.
  auto opened = platform::Directory::open(base.string());
  ASSERT_TRUE(opened) << opened.error().text;
  // The real path is where the link leads. It is used at 240 to show that the same file is
  // admitted by that name too.
  auto real_base = opened->real_path();
  ASSERT_TRUE(real_base) << real_base.error().text;

  FsFacility facility({}, *folders, [] { return global_fs_scope(); });
  FsRequest write;
  // write_file takes its path in the headers and its content in the body, while read_file and
  // exists take theirs in args.
  write.headers = {{"path", (base / "note.txt").string()}};
  const std::string note = "below the link";
  write.body = {reinterpret_cast<const std::uint8_t*>(note.data()), note.size()};
  auto written = facility.invoke("write_file", write);
  ASSERT_THAT(written, IsOk());
  FsRequest read;
  read.args = {{"path", (base / "note.txt").string()}};
  auto answer = facility.invoke("read_file", read);
  ASSERT_THAT(answer, IsOk());
  EXPECT_EQ(text_of(std::get<Bytes>(*answer)), note);
  FsRequest real;
  real.args = {{"path", (platform::path_from_utf8(*real_base) / "note.txt").string()}};
  auto real_answer = facility.invoke("exists", real);
  ASSERT_THAT(real_answer, IsOk());
  EXPECT_EQ(std::get<nlohmann::json>(*real_answer), true);
}

TEST(ScopeCompileTest, EntryThatIsNoPathFailsTheCommandAndIsRetried) {
  TempHome home;
  int reads = 0;
  FsFacility facility({}, home.folders(), [&] {
    ++reads;
    ScopeEntries entries = global_fs_scope();
    // Only the first read of the scope gets an entry that is neither a text nor an object with
    // "path", so only the first command fails to compile.
    if (reads == 1) entries.allow.push_back(42);
    return entries;
  });
  FsRequest request;
  request.args = {{"path", home.home().string()}};
  auto first = facility.invoke("exists", request);
  EXPECT_THAT(
      first, FailsWithMessage(
                 "error deserializing scope: an entry must be a path text or an object with a text "
                 "member \"path\", found 42"));
  // A failed compile is not kept; the good one is, and reused.
  EXPECT_TRUE(facility.invoke("exists", request).has_value());
  EXPECT_TRUE(facility.invoke("exists", request).has_value());
  EXPECT_EQ(reads, 2);
}

TEST(ScopeCompileTest, PlainTextEntriesDenyAndDrops) {
  TempHome home;
  stdfs::create_directories(home.home() / "private");
  stdfs::create_directories(home.outside() / "dropped/sub");
  write_file(home.home() / "private" / "key", "k");
  write_file(home.home() / "open.txt", "o");
  write_file(home.outside() / "one.txt", "1");
  write_file(home.outside() / "two.txt", "2");
  write_file(home.outside() / "dropped/sub/.deep", "d");
  ScopeEntries entries;
  // Allow entries can be a bare path text or an object with "path", and the two forms can be mixed
  // in one list.
  entries.allow = {"$HOME/**", {{"path", "$RUNTIME/**"}}};
  entries.deny = {{{"path", home.home_pattern("private/**")}}};
  FsFacility facility({}, home.folders(), [&] { return entries; });
  auto exists = [&](const stdfs::path& path) {
    FsRequest request;
    request.args = {{"path", path.string()}};
    auto answer = facility.invoke("exists", request);
    return answer ? std::string("admitted") : answer.error().message();
  };
  EXPECT_EQ(exists(home.home() / "open.txt"), "admitted");
  EXPECT_EQ(exists(home.home() / "private" / "key"),
            "forbidden path: " + (home.home() / "private" / "key").string());

  // Dropping a file admits only that file: two.txt beside it stays refused.
  facility.allow_dropped(home.outside() / "one.txt");
  facility.allow_dropped(home.outside() / "dropped");
  EXPECT_EQ(exists(home.outside() / "one.txt"), "admitted");
  EXPECT_EQ(exists(home.outside() / "two.txt"),
            "forbidden path: " + (home.outside() / "two.txt").string());
  // Dropping a folder admits the folder and everything below it, dot-files at any depth included.
  EXPECT_EQ(exists(home.outside() / "dropped"), "admitted");
  EXPECT_EQ(exists(home.outside() / "dropped/sub/.deep"), "admitted");
  // A drop does not lift a deny.
  facility.allow_dropped(home.home() / "private");
  EXPECT_EQ(exists(home.home() / "private" / "key"),
            "forbidden path: " + (home.home() / "private" / "key").string());
}

TEST(ScopeCompileTest, ReadsScopeValues) {
  TempHome home;
  using context::ScopeValue;
  std::vector<ScopeValue> allow = {ScopeValue(ScopeValue::Map{{"path", ScopeValue("$HOME/*")}})};
  std::vector<ScopeValue> deny = {ScopeValue(true)};
  // scope_entries_of turns a ScopeValue map into a JSON object holding the same "path" text.
  auto good = scope_entries_of(allow, {});
  ASSERT_EQ(good.allow.size(), 1u);
  EXPECT_EQ(good.allow[0], nlohmann::json({{"path", "$HOME/*"}}));
  // Converting the boolean deny entry does not fail. The compile that the command triggers is what
  // fails, and the command reports that failure.
  FsFacility facility({}, home.folders(), [&] { return scope_entries_of(allow, deny); });
  FsRequest request;
  request.args = {{"path", (home.home() / "x").string()}};
  auto answer = facility.invoke("exists", request);
  EXPECT_THAT(
      answer,
      FailsWithMessage(
          "error deserializing scope: an entry must be a path text or an object with a text "
          "member \"path\", found true"));
}

TEST(ScopeCompileTest, LiteralLeadingDotSetting) {
  TempHome home;
  write_file(home.home() / ".hidden", "h");
  // With requireLiteralLeadingDot set, the global scope's patterns stop matching dot names, so
  // .hidden is refused where .profile in the fixture test was admitted.
  FsFacility facility(parse_fs_settings({{"requireLiteralLeadingDot", true}}).value(),
                      home.folders(), [] { return global_fs_scope(); });
  FsRequest request;
  request.args = {{"path", (home.home() / ".hidden").string()}};
  auto answer = facility.invoke("exists", request);
  EXPECT_THAT(answer, FailsWithMessage("forbidden path: " + (home.home() / ".hidden").string()));

  // Null settings give the default, false. A value that is not a boolean, even a text, is rejected
  // with the message below.
  EXPECT_FALSE(parse_fs_settings(nullptr).value().require_literal_leading_dot);
  EXPECT_EQ(parse_fs_settings({{"requireLiteralLeadingDot", "no"}}).error().message(),
            "fs setting `requireLiteralLeadingDot` must be true or false");
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
