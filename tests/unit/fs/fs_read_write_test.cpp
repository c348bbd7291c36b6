/*
 * Tests whole-file reads, the line reader, raw-body writes, copy and truncate on a POSIX host,
 * each checked through the facility's answers and the files left on disk. ReadWriteTest adds two
 * helpers to FsFixture: raw_write sends the path and options as text headers with the contents as
 * the body, and entries_of lists a folder so a test can count what a write left behind. The other
 * tests call the fixture's bytes_of, json_of and error_of, and compare most error messages word
 * for word.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "support/result_matchers.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;

class ReadWriteTest : public FsFixture {
 protected:
  // Builds the request the way a page's raw-body write does: path and options go in headers, args
  // stay empty, and the body holds the bytes of `body`.
  Result<FsAnswer> raw_write(std::string_view command, std::map<std::string, std::string> headers,
                             std::string_view body) {
    FsRequest request;
    request.headers = std::move(headers);
    request.body = {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
    return facility.invoke(command, request);
  }

  // Gives full paths in directory order; the tests only use the count, to show a write made no
  // second entry next to its target.
  std::vector<stdfs::path> entries_of(const stdfs::path& folder) {
    std::vector<stdfs::path> found;
    for (const auto& entry : stdfs::directory_iterator(folder)) found.push_back(entry.path());
    return found;
  }
};

TEST_F(ReadWriteTest, ReadsWholeFilesAsBytes) {
  // The length 5 keeps the NUL byte and the 0xFF byte, so the read must be byte-exact and not stop
  // at the first zero.
  const std::string binary("a\0b\xff\n", 5);
  write_file(home.home() / "data.bin", binary);
  EXPECT_EQ(text_of(bytes_of("read_file", {{"path", home_path("data.bin")}})), binary);
  write_file(home.home() / "text.txt", "héllo\n");
  EXPECT_EQ(text_of(bytes_of("read_text_file", {{"path", home_path("text.txt")}})), "héllo\n");
  write_file(home.home() / "empty", "");
  // An empty file answers with empty bytes, not an error.
  EXPECT_TRUE(bytes_of("read_file", {{"path", home_path("empty")}}).empty());
}

TEST_F(ReadWriteTest, ReadErrors) {
  EXPECT_EQ(error_of("read_file", {{"path", home_path("missing.txt")}}),
            "failed to open file at path: " + home_path("missing.txt") +
                " with error: No such file or directory");
  // A folder opens but fails on the read, so the message says "read", not "open".
  EXPECT_EQ(error_of("read_file", {{"path", home.home().string()}}),
            "failed to read file at path: " + home.home().string() + " with error: Is a directory");
  EXPECT_EQ(error_of("read_file", nlohmann::json::object()), "missing argument `path`");
  EXPECT_EQ(error_of("read_file", {{"path", 7}}), "invalid argument `path`: expected a text");
  EXPECT_EQ(error_of("read_file", {{"path", home_path("x")}, {"options", "no"}}),
            "invalid argument `options`: expected an object");
}

TEST_F(ReadWriteTest, LineReaderGivesTwoLinesThenDone) {
  // The first line ends in CRLF: the answer "first" plus a 0 byte shows the CR is dropped with the
  // LF.
  write_file(home.home() / "lines.txt", "first\r\nsecond\n");
  auto rid = json_of("read_text_file_lines", {{"path", home_path("lines.txt")}});
  ASSERT_TRUE(rid.is_number_unsigned());
  Bytes first = bytes_of("read_text_file_lines_next", {{"rid", rid}});
  EXPECT_EQ(first, (Bytes{'f', 'i', 'r', 's', 't', 0}));
  Bytes second = bytes_of("read_text_file_lines_next", {{"rid", rid}});
  EXPECT_EQ(second, (Bytes{'s', 'e', 'c', 'o', 'n', 'd', 0}));
  // A single byte 1 marks the end; a line always ends in 0, even an empty one.
  EXPECT_EQ(bytes_of("read_text_file_lines_next", {{"rid", rid}}), Bytes{1});
  // The finished reader is gone; a new pass starts with a new reader.
  EXPECT_EQ(error_of("read_text_file_lines_next", {{"rid", rid}}),
            "resource id " + rid.dump() + " is invalid");
  // After the end the reader's id is no longer valid, and a new call starts a new reader at the
  // top of the file.
  auto again = json_of("read_text_file_lines", {{"path", home_path("lines.txt")}});
  EXPECT_EQ(text_of(bytes_of("read_text_file_lines_next", {{"rid", again}})),
            std::string("first\0", 6));
}

TEST_F(ReadWriteTest, LineReaderEdges) {
  // Traced: "a" gives a,0; the empty line gives just 0; the last line has no newline but still
  // comes back, then 1.
  write_file(home.home() / "last.txt", "a\n\nno newline");
  auto rid = json_of("read_text_file_lines", {{"path", home_path("last.txt")}});
  EXPECT_EQ(bytes_of("read_text_file_lines_next", {{"rid", rid}}), (Bytes{'a', 0}));
  EXPECT_EQ(bytes_of("read_text_file_lines_next", {{"rid", rid}}), Bytes{0});
  EXPECT_EQ(text_of(bytes_of("read_text_file_lines_next", {{"rid", rid}})),
            std::string("no newline\0", 11));
  EXPECT_EQ(bytes_of("read_text_file_lines_next", {{"rid", rid}}), Bytes{1});

  write_file(home.home() / "long.txt", std::string(200000, 'x') + "\nend");
  auto long_rid = json_of("read_text_file_lines", {{"path", home_path("long.txt")}});
  // 200000 line bytes plus the 0 byte: the whole line comes back as one answer.
  EXPECT_EQ(bytes_of("read_text_file_lines_next", {{"rid", long_rid}}).size(), 200001u);
  EXPECT_EQ(text_of(bytes_of("read_text_file_lines_next", {{"rid", long_rid}})),
            std::string("end\0", 4));
  EXPECT_EQ(error_of("read_text_file_lines_next", {{"rid", 999}}), "resource id 999 is invalid");

  // Lines of every length around the read chunks, many short ones after long ones.
  std::vector<std::string> lines;
  std::string all;
  // Lengths sit one below, at and one past 65536 and 131072. Each length is written three times,
  // with letters cycling by line index, and after each push an odd count ends the line with LF and
  // an even count with CRLF. So the first line (empty) gets LF and the second gets CRLF.
  for (std::size_t length : {0, 1, 65535, 65536, 3, 131073, 2, 0, 70000, 7}) {
    for (int copy = 0; copy < 3; ++copy) {
      lines.push_back(std::string(length, static_cast<char>('a' + lines.size() % 26)));
      all += lines.back() + (lines.size() % 2 == 0 ? "\r\n" : "\n");
    }
  }
  write_file(home.home() / "mixed.txt", all);
  auto mixed = json_of("read_text_file_lines", {{"path", home_path("mixed.txt")}});
  for (const auto& line : lines) {
    // Each line comes back without its ending and with a 0 byte after it, whatever the ending was.
    ASSERT_EQ(text_of(bytes_of("read_text_file_lines_next", {{"rid", mixed}})), line + '\0');
  }
  EXPECT_EQ(bytes_of("read_text_file_lines_next", {{"rid", mixed}}), Bytes{1});
}

// A sparse file costs no disk, so a page could ask for a terabyte; the size is refused before
// anything is allocated.
TEST_F(ReadWriteTest, WholeReadsStopAtTheLimit) {
  // 256 × 1024 × 1024 = 268435456, the number in the expected message; the sizes tried are one
  // byte over and 2^40.
  constexpr std::uint64_t kLimit = std::uint64_t{256} * 1024 * 1024;
  for (std::uint64_t size : {kLimit + 1, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(size);
    const stdfs::path sparse = home.home() / "sparse.bin";
    std::error_code error;
    // resize_file fails on a missing file, so the first pass makes it empty and resizes again; the
    // second pass resizes the file that now exists.
    stdfs::resize_file(sparse, size, error);
    if (error) {
      write_file(sparse, "");
      stdfs::resize_file(sparse, size, error);
    }
    // If the host cannot make a file this large, the test fails for this size and goes on to the
    // next.
    if (error) {
      ADD_FAILURE() << "cannot make a sparse file of " << size << " bytes: " << error.message();
      continue;
    }
    for (const char* command : {"read_file", "read_text_file"}) {
      EXPECT_EQ(error_of(command, {{"path", sparse.string()}}),
                "failed to read file at path: " + sparse.string() +
                    " with error: the file is larger than 268435456 bytes");
    }
  }
  // Refusing the large files does not stop an ordinary read afterwards.
  write_file(home.home() / "small.bin", "small");
  EXPECT_EQ(text_of(bytes_of("read_file", {{"path", home_path("small.bin")}})), "small");
}

TEST_F(ReadWriteTest, LineLongerThanTheLimitIsAnError) {
  constexpr std::uint64_t kLimit = std::uint64_t{256} * 1024 * 1024;
  const stdfs::path sparse = home.home() / "one-line.txt";
  write_file(sparse, "");
  // kLimit + 2 zero bytes and no newline make one line past the limit. Opening the reader
  // succeeds; the error comes on the first next.
  stdfs::resize_file(sparse, kLimit + 2);
  auto rid = json_of("read_text_file_lines", {{"path", sparse.string()}});
  EXPECT_EQ(error_of("read_text_file_lines_next", {{"rid", rid}}),
            "failed to read file at path: " + sparse.string() +
                " with error: a line is longer than 268435456 bytes");
}

TEST_F(ReadWriteTest, RawBodyWriteWithPercentEncodedPathHeader) {
  stdfs::create_directories(home.home() / "my docs");
  // The header is percent-decoded: %20 gives the space in "my docs", and %C3%A9 gives each é.
  auto encoded = home_path("my%20docs/r%C3%A9sum%C3%A9.txt");
  auto written = raw_write("write_text_file", {{"path", encoded}}, "hello");
  ASSERT_THAT(written, IsOk());
  EXPECT_EQ(read_file(home.home() / "my docs/résumé.txt"), "hello");

  auto appended =
      raw_write("write_file", {{"Path", encoded}, {"options", R"({"append":true})"}}, " world");
  ASSERT_THAT(appended, IsOk());
  EXPECT_EQ(read_file(home.home() / "my docs/résumé.txt"), "hello world");

  auto replaced = raw_write("write_file", {{"path", encoded}}, "new");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(read_file(home.home() / "my docs/résumé.txt"), "new");
  EXPECT_EQ(entries_of(home.home() / "my docs").size(), 1u);  // no temporary file left

  // writeFile(new URL("file:///...")) sends the URL's text form, encoded as a URI component.
  auto url = "file%3A%2F%2F" + home_path("my%2520docs%2Furl.txt");
  std::string slashes;
  // Every slash becomes %2F, so the header is one encoded component with no bare slash in it.
  for (char c : url) slashes += c == '/' ? std::string("%2F") : std::string(1, c);
  ASSERT_TRUE(raw_write("write_file", {{"path", slashes}}, "via url"));
  EXPECT_EQ(read_file(home.home() / "my docs/url.txt"), "via url");
}

// The longest name a folder entry holds, in ASCII and in three-byte letters (percent-encoded in
// the header).
TEST_F(ReadWriteTest, WritesNamesOfTheLongestLength) {
  struct Case {
    std::string name;
    std::string encoded;
  };
  // 84 ASCII bytes plus 57 three-byte letters (E5 90 8D each) make 84 + 171 = 255 bytes, the same
  // as the 255 'n' name.
  Case letters{std::string(84, 'x'), std::string(84, 'x')};
  for (int i = 0; i < 57; ++i) {
    letters.name += "名";
    letters.encoded += "%E5%90%8D";
  }
  stdfs::create_directories(home.home() / "long");
  for (const Case& c : {Case{std::string(255, 'n'), std::string(255, 'n')}, letters}) {
    SCOPED_TRACE(c.name.size());
    auto path = home_path("long/" + c.encoded);
    auto written = raw_write("write_file", {{"path", path}}, "long");
    ASSERT_THAT(written, IsOk());
    auto replaced = raw_write("write_text_file", {{"path", path}}, "longer");
    ASSERT_THAT(replaced, IsOk());
    EXPECT_EQ(read_file(home.home() / "long" / c.name), "longer");
    EXPECT_EQ(entries_of(home.home() / "long").size(), 1u);  // no temporary file left
    // Removed so that the next case's count of one entry holds again.
    stdfs::remove(home.home() / "long" / c.name);
  }
}

TEST_F(ReadWriteTest, RawBodyWriteOptions) {
  write_file(home.home() / "kept.txt", "old");
  ::chmod((home.home() / "kept.txt").c_str(), 0640);
  // Replacing the file keeps its mode 0640 (owner rw, group r), set before the write.
  ASSERT_TRUE(raw_write("write_file", {{"path", home_path("kept.txt")}}, "new"));
  EXPECT_EQ(stdfs::status(home.home() / "kept.txt").permissions(),
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);

  // 384 is decimal for 0600, so the new file gets owner read and write only.
  ASSERT_TRUE(raw_write("write_file",
                        {{"path", home_path("moded.txt")}, {"options", R"({"mode":384})"}}, "m"));
  EXPECT_EQ(stdfs::status(home.home() / "moded.txt").permissions(),
            stdfs::perms::owner_read | stdfs::perms::owner_write);

  struct Case {
    const char* name;
    std::string path;
    std::string options;
    std::string error;
  };
  // "x%2" stops inside an escape, and "x%FF" decodes to a byte that is not UTF-8. 300 nested
  // brackets go past the 256-level limit.
  const std::vector<Case> cases = {
      {"createNew over an existing file", home_path("kept.txt"), R"({"createNew":true})",
       "failed to open file at path: " + home_path("kept.txt") + " with error: File exists"},
      {"create false for a missing file", home_path("none.txt"), R"({"create":false})",
       "failed to open file at path: " + home_path("none.txt") +
           " with error: No such file or directory"},
      {"missing folder", home_path("no/such/file"), "{}",
       "failed to open file at path: " + home_path("no/such/file") +
           " with error: No such file or directory"},
      {"a folder", home.home().string(), "{}",
       "failed to open file at path: " + home.home().string() + " with error: Is a directory"},
      {"options not JSON", home_path("x"), "{", "header `options` is not JSON"},
      {"options nested too deep", home_path("x"), std::string(300, '[') + std::string(300, ']'),
       "header `options` is nested deeper than 256 levels"},
      {"broken escape", home_path("x%2"), "{}",
       "invalid percent-encoding in path: " + home_path("x%2")},
      {"escape that is not UTF-8", home_path("x%FF"), "{}", "header `path` is not UTF-8 text"},
      {"outside", "/etc/quillmar-test", "{}", "forbidden path: /etc/quillmar-test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = raw_write("write_file", {{"path", c.path}, {"options", c.options}}, "x");
    EXPECT_THAT(answer, FailsWithMessage(c.error));
  }
  // createNew failed on kept.txt without emptying it, and no failing case touched it.
  EXPECT_EQ(read_file(home.home() / "kept.txt"), "new");
  // With no headers at all, the path header is reported missing.
  auto no_header = raw_write("write_file", {}, "x");
  EXPECT_EQ(no_header.error().message(), "missing header `path`");

  ASSERT_TRUE(raw_write(
      "write_file", {{"path", home_path("fresh.txt")}, {"options", R"({"createNew":true})"}}, "f"));
  EXPECT_EQ(read_file(home.home() / "fresh.txt"), "f");
}

TEST_F(ReadWriteTest, WriteThroughLinkReplacesTheTarget) {
  write_file(home.home() / "target.txt", "old");
  stdfs::create_symlink(home.home() / "target.txt", home.home() / "link.txt");
  ASSERT_TRUE(raw_write("write_file", {{"path", home_path("link.txt")}}, "new"));
  // The write reaches the target through the link and leaves the link a link, not a regular file
  // in its place.
  EXPECT_TRUE(stdfs::is_symlink(home.home() / "link.txt"));
  EXPECT_EQ(read_file(home.home() / "target.txt"), "new");
}

TEST_F(ReadWriteTest, FailedWriteLeavesNoHalfWrittenFile) {
  write_file(home.home() / "precious.txt", "precious contents");
  // A file-size limit (which binds root too) makes the write fail midway.
  struct rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  // With SIGXFSZ ignored, going past the size limit makes the write fail with EFBIG ("File too
  // large") instead of ending the test process.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(100000, 'z');
  // 100000 bytes is far past the 4096-byte limit, so the write fails partway.
  auto answer = raw_write("write_file", {{"path", home_path("precious.txt")}}, big);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_THAT(answer, FailsWithMessage("failed to write file at path: " +
                                       home_path("precious.txt") + " with error: File too large"));
  // The old contents survive and the home holds one entry, so the partial data was not left in a
  // second file.
  EXPECT_EQ(read_file(home.home() / "precious.txt"), "precious contents");
  EXPECT_EQ(entries_of(home.home()).size(), 1u);
}

TEST_F(ReadWriteTest, CopyFileAndTruncate) {
  write_file(home.home() / "from.txt", "copy me");
  ::chmod((home.home() / "from.txt").c_str(), 0600);
  write_file(home.home() / "to.txt", "old contents");
  // The copy replaces the old contents and takes the source's mode 0600.
  json_of("copy_file", {{"fromPath", home_path("from.txt")}, {"toPath", home_path("to.txt")}});
  EXPECT_EQ(read_file(home.home() / "to.txt"), "copy me");
  EXPECT_EQ(stdfs::status(home.home() / "to.txt").permissions(),
            stdfs::perms::owner_read | stdfs::perms::owner_write);
  EXPECT_EQ(error_of("copy_file", {{"fromPath", home_path("none")}, {"toPath", home_path("x")}}),
            "failed to open file at path: " + home_path("none") +
                " with error: No such file or directory");
  EXPECT_EQ(error_of("copy_file", {{"fromPath", home_path("from.txt")}, {"toPath", "/etc/x"}}),
            "forbidden path: /etc/x");
  EXPECT_EQ(error_of("copy_file", {{"fromPath", "/etc/passwd"}, {"toPath", home_path("x")}}),
            "forbidden path: /etc/passwd");
  // Neither refused copy made "x"; the first copy failed to open its missing source.
  EXPECT_FALSE(stdfs::exists(home.home() / "x"));

  // len 4 keeps the first four bytes of "copy me"; with no len the file is cut to zero.
  json_of("truncate", {{"path", home_path("to.txt")}, {"len", 4}});
  EXPECT_EQ(read_file(home.home() / "to.txt"), "copy");
  json_of("truncate", {{"path", home_path("to.txt")}});
  EXPECT_EQ(read_file(home.home() / "to.txt"), "");
  EXPECT_EQ(error_of("truncate", {{"path", home_path("none")}, {"len", 1}}),
            "failed to open file at path: " + home_path("none") +
                " with error: No such file or directory");
  // A negative length is refused as an argument before any file is opened.
  EXPECT_EQ(error_of("truncate", {{"path", home_path("to.txt")}, {"len", -1}}),
            "invalid argument `len`: expected a non-negative integer");
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
