// Windows opens a name by its own lookup: a short name, another case of the letters, or a name
// whose length overflows the system call's 16-bit count all reach an entry under a name other
// than the one the page wrote. The scope decides on the entry's own name, whatever name the page
// used, and names that open devices are no names at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/win32/windows_api.h"
#include "support/result_matchers.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;
using platform::path_from_utf8;
using platform::utf8_from_path;

// The short name the system gives the entry `path`. Wine makes one as Windows does where the
// host's file system keeps none (a mangled form of the long name, "SECRE~XY.TXT"), and its name
// lookup opens the entry by it.
std::string short_name(const stdfs::path& path) {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  std::string name;
  if (length > 0 && length < MAX_PATH) {
    name = utf8_from_path(stdfs::path(std::wstring(buffer, length)).filename());
  }
  if (name.empty() || name == utf8_from_path(path.filename())) {
    ADD_FAILURE() << "no short name for " << utf8_from_path(path);
  }
  return name;
}

std::string text(const stdfs::path& path) {
  return utf8_from_path(path);
}

FsRequest raw_write(const std::string& path) {
  FsRequest request;
  request.headers = {{"path", path}};
  static const std::string body = "page";
  request.body = {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
  return request;
}

// A scope with a deny entry, the literal-dot rule and an extension pattern: the temp home and
// all it holds but `secret-notes.txt`, `private-folder`, `Persönlich.txt` and dot names; in a
// folder outside, only files that end in ".doc".
class NameAliasTest : public ::testing::Test {
 protected:
  NameAliasTest()
      : docs(home.outside() / "docs"),
        facility(FsSettings{.require_literal_leading_dot = true}, home.folders(),
                 [this] { return scope(); }) {
    stdfs::create_directories(docs);
    stdfs::create_directories(home.home() / "private-folder");
    write_file(home.home() / "secret-notes.txt", "secret");
    write_file(home.home() / "private-folder" / "key", "key");
    write_file(home.home() / ".hidden-config", "hidden");
    write_file(home.home() / path_from_utf8("Pers\xc3\xb6nlich.txt"), "personal");
    write_file(home.home() / "allowed-long-name.txt", "allowed");
    write_file(docs / "budget.docx", "budget");
  }

  ScopeEntries scope() const {
    ScopeEntries entries;
    entries.allow = {home.home_pattern("**"), text(docs / "*.doc")};
    entries.deny = {home.home_pattern("secret-notes.txt"), home.home_pattern("private-folder"),
                    home.home_pattern("private-folder/**"), home_entry("Pers\xc3\xb6nlich.txt")};
    return entries;
  }

  // A pattern for `name` in the temp home, from "$HOME", with its non-ASCII letters kept.
  std::string home_entry(std::string_view name) const {
    return "$HOME\\" +
           text(home.home().lexically_relative(home.home_folder()) / path_from_utf8(name));
  }

  Result<FsAnswer> call(std::string_view command, nlohmann::json args) {
    FsRequest request;
    request.args = std::move(args);
    return facility.invoke(command, request);
  }

  TempHome home;
  stdfs::path docs;
  FsFacility facility;
};

TEST_F(NameAliasTest, EveryNameOfAProtectedEntryIsRefused) {
  struct Case {
    std::string name;
    stdfs::path hostile;     // what the page writes
    stdfs::path protected_;  // the file it reaches, or the file in the folder it reaches
    std::string contents;
    stdfs::path allowed;  // a name the page may use in the same folder
    bool folder = false;
    bool alias = true;  // refused by the gate; else by the length of the name
  };
  const stdfs::path secret = home.home() / "secret-notes.txt";
  const stdfs::path folder = home.home() / "private-folder";
  const stdfs::path dot_file = home.home() / ".hidden-config";
  const stdfs::path budget = docs / "budget.docx";
  const std::vector<Case> cases = {
      {"the short name of a denied file", home.home() / short_name(secret), secret, "secret",
       home.home() / "moved.txt"},
      {"the short name of a denied folder", home.home() / short_name(folder), folder / "key", "key",
       home.home() / "moved.txt", true},
      {"the short name of a dot file", home.home() / short_name(dot_file), dot_file, "hidden",
       home.home() / "moved.txt"},
      {"the short name of a file the extension pattern leaves out", docs / short_name(budget),
       budget, "budget", docs / "moved.doc"},
      // Refused on the written name already, as the scope folds letters as the file system does;
      // the entry's own name is refused too.
      {"another case of non-ASCII letters", home.home() / path_from_utf8("PERS\xc3\x96NLICH.TXT"),
       home.home() / path_from_utf8("Pers\xc3\xb6nlich.txt"), "personal",
       home.home() / "moved.txt"},
      {"a name and 32,768 units of filler",
       home.home() / ("secret-notes.txt" + std::string(32768, 'x')), secret, "secret",
       home.home() / "moved.txt", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hostile = text(c.hostile);
    const std::string away =
        text((c.allowed.parent_path() / "elsewhere").replace_extension(c.allowed.extension()));
    write_file(c.allowed, "allowed");
    auto refused = [&](const std::string& what, const Result<FsAnswer>& answer) {
      SCOPED_TRACE(what);
      ASSERT_FALSE(answer.has_value());
      if (c.alias) {
        EXPECT_EQ(answer.error().message(), "forbidden path: " + hostile);
      }
      EXPECT_EQ(read_file(c.protected_), c.contents);
      EXPECT_TRUE(stdfs::exists(c.allowed));
    };
    refused("read", call(c.folder ? "read_dir" : "read_file", {{"path", hostile}}));
    refused("stat", call("stat", {{"path", hostile}}));
    refused("write", facility.invoke("write_file", raw_write(hostile)));
    refused("create", call("create", {{"path", hostile}}));
    refused("truncate", call("truncate", {{"path", hostile}}));
    refused("remove", call("remove", {{"path", hostile}, {"options", {{"recursive", true}}}}));
    refused("rename away", call("rename", {{"oldPath", hostile}, {"newPath", away}}));
    refused("rename onto", call("rename", {{"oldPath", text(c.allowed)}, {"newPath", hostile}}));
    refused("copy onto", call("copy_file", {{"fromPath", text(c.allowed)}, {"toPath", hostile}}));
  }
}

TEST_F(NameAliasTest, OtherNamesOfAdmittedEntriesStillWork) {
  const stdfs::path allowed = home.home() / "allowed-long-name.txt";
  const std::string by_short_name = text(home.home() / short_name(allowed));
  ASSERT_NE(by_short_name, text(allowed));
  for (const std::string& path : {by_short_name, text(home.home() / "ALLOWED-LONG-NAME.TXT")}) {
    SCOPED_TRACE(path);
    auto read = call("read_file", {{"path", path}});
    ASSERT_THAT(read, IsOk());
    EXPECT_EQ(text_of(std::get<Bytes>(*read)), "allowed");
  }
  auto written = facility.invoke("write_file", raw_write(by_short_name));
  ASSERT_THAT(written, IsOk());
  EXPECT_EQ(read_file(allowed), "page");
  auto moved = call("rename", {{"oldPath", by_short_name}, {"newPath", text(home.home() / "x")}});
  ASSERT_THAT(moved, IsOk());
  EXPECT_EQ(read_file(home.home() / "x"), "page");
}

// A base folder whose name holds non-ASCII letters admits what is in it however the page writes
// their case, as the file system opens it.
TEST(NameCaseTest, BaseFolderWithNonAsciiLettersInAnotherCase) {
  TempHome home;
  const stdfs::path program_folder = home.outside() / path_from_utf8("Pers\xc3\xb6nlich");
  stdfs::create_directories(program_folder);
  write_file(program_folder / "a.txt", "a");
  FsFacility facility(
      {},
      platform::KnownFolders({"com.quillmar.app", "quillmar", program_folder / "quillmar.exe"},
                             environment_of({})),
      [] {
        return ScopeEntries{{"$EXE/**"}, {}};
      });
  FsRequest request;
  request.args = {{"path", text(home.outside() / path_from_utf8("PERS\xc3\x96NLICH") / "a.txt")}};
  auto read = facility.invoke("read_file", request);
  ASSERT_THAT(read, IsOk());
  EXPECT_EQ(text_of(std::get<Bytes>(*read)), "a");
}

// Device names, with or without an extension, and names that end in a dot (which Windows cannot
// open again) are refused with the reason before anything is opened or made.
TEST(DeviceNameTest, RefusedWithTheReasonAndNothingMade) {
  TempHome home;
  FsFacility facility({}, home.folders(), [] { return global_fs_scope(); });
  auto call = [&](std::string_view command, nlohmann::json args) {
    FsRequest request;
    request.args = std::move(args);
    return facility.invoke(command, request);
  };
  struct Case {
    const char* relative;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"COM1\\x", "invalid path: COM1 names a device"},
      {"AUX.json\\x", "invalid path: AUX.json names a device"},
      {"NUL", "invalid file name: NUL names a device"},
      {"x.", "invalid file name: x. ends in a dot or a blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const std::string path = text(home.home() / c.relative);
    auto ends_with_reason = [&](const Result<FsAnswer>& answer) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_TRUE(answer.error().message().ends_with("with error: " + c.reason))
          << answer.error().message();
    };
    ends_with_reason(call("read_file", {{"path", path}}));
    ends_with_reason(facility.invoke("write_file", raw_write(path)));
    ends_with_reason(call("create", {{"path", path}}));
    ends_with_reason(call("mkdir", {{"path", path}, {"options", {{"recursive", true}}}}));
    EXPECT_TRUE(stdfs::is_empty(home.home()));
  }
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
