/*
 * Exercises the fs facility's resource-id commands: open or create a file to get an id, then
 * write, read, seek, truncate and close through it. It also covers the raw-body form of write, the
 * checks on open options, concurrent open and close from several threads, and the facility's
 * command list. A read answers its bytes followed by an eight-byte count; a seek answers the new
 * position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "support/result_matchers.h"
#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;

class HandlesTest : public FsFixture {
 protected:
  // A read answer ends in an eight-byte count, most significant byte first; shifting each byte in
  // rebuilds the number. For example, a tail of 0,0,0,0,0,0,0,4 yields 4.
  std::uint64_t count_of(const Bytes& answer) {
    EXPECT_GE(answer.size(), 8u);
    std::uint64_t count = 0;
    for (std::size_t i = answer.size() - 8; i < answer.size(); ++i) count = count << 8 | answer[i];
    return count;
  }
};

TEST_F(HandlesTest, CreateWriteSeekReadClose) {
  auto rid = json_of("create", {{"path", home_path("handle.txt")}});
  ASSERT_TRUE(rid.is_number_unsigned());
  // Data may be a JSON array of byte values or a JSON binary value. Each write answers how many
  // bytes it wrote: 3 here, then 1, for a size of 4.
  EXPECT_EQ(json_of("write", {{"rid", rid}, {"data", {104, 105, 33}}}), 3);
  EXPECT_EQ(json_of("write", {{"rid", rid}, {"data", nlohmann::json::binary({10})}}), 1);
  EXPECT_EQ(json_of("fstat", {{"rid", rid}})["size"], 4);
  // Truncating to 2 keeps only the first two bytes, "hi".
  json_of("ftruncate", {{"rid", rid}, {"len", 2}});
  EXPECT_EQ(read_file(home.home() / "handle.txt"), "hi");
  json_of("close", {{"rid", rid}});
  // After close the id is unknown to every command, including a second close.
  EXPECT_EQ(error_of("write", {{"rid", rid}, {"data", {1}}}),
            "resource id " + rid.dump() + " is invalid");
  EXPECT_EQ(error_of("close", {{"rid", rid}}), "resource id " + rid.dump() + " is invalid");

  write_file(home.home() / "read.txt", "0123456789");
  auto reader = json_of("open", {{"path", home_path("read.txt")}, {"options", {{"read", true}}}});
  Bytes first = bytes_of("read", {{"rid", reader}, {"len", 4}});
  // Four data bytes, then the count 4 in big-endian order.
  EXPECT_EQ(first, (Bytes{'0', '1', '2', '3', 0, 0, 0, 0, 0, 0, 0, 4}));
  // whence 2 counts from the end: 10 − 2 = 8.
  EXPECT_EQ(json_of("seek", {{"rid", reader}, {"offset", -2}, {"whence", 2}}), 8);
  Bytes tail = bytes_of("read", {{"rid", reader}, {"len", 100}});
  EXPECT_EQ(count_of(tail), 2u);
  EXPECT_EQ(text_of(Bytes(tail.begin(), tail.end() - 8)), "89");
  // At end of file the answer is just a zero count.
  Bytes end = bytes_of("read", {{"rid", reader}, {"len", 100}});
  EXPECT_EQ(end, Bytes(8, 0));
  EXPECT_EQ(json_of("seek", {{"rid", reader}, {"offset", 1}, {"whence", 0}}), 1);
  // whence 1 adds to the current position: 1 + 2 = 3.
  EXPECT_EQ(json_of("seek", {{"rid", reader}, {"offset", 2}, {"whence", 1}}), 3);
  EXPECT_EQ(error_of("seek", {{"rid", reader}, {"offset", 0}, {"whence", 3}}),
            "invalid argument `whence`: expected 0 (Start), 1 (Current) or 2 (End)");
  // The system's own text: "Bad file descriptor" on Linux, access denied on Windows.
  const std::string refused = error_of("write", {{"rid", reader}, {"data", {1}}});
  const std::string prefix = "failed to write file at path: " + home_path("read.txt");
  EXPECT_TRUE(refused.starts_with(prefix + " with error: ")) << refused;
  // The exact text is checked only on platforms where backslash is not a separator.
  if (!platform::native_path_rules().backslash_separates) {
    EXPECT_EQ(refused, prefix + " with error: Bad file descriptor");
  }
  // A huge length is answered with what there is, not with a huge buffer.
  json_of("seek", {{"rid", reader}, {"offset", 0}, {"whence", 0}});
  // After the seek back to 0, the count is the whole file, 10 bytes.
  EXPECT_EQ(count_of(bytes_of("read", {{"rid", reader}, {"len", 1ULL << 62}})), 10u);
  json_of("close", {{"rid", reader}});
}

// The page script sends a handle's bytes as the raw body and the resource id as a header.
TEST_F(HandlesTest, WriteTakesRawBytesWithTheIdInAHeader) {
  auto rid = json_of("create", {{"path", home_path("raw.bin")}});
  // The request has no args: the id travels only in the header and the bytes only in the body.
  auto raw_write = [&](std::string id, const Bytes& body) {
    FsRequest request;
    request.headers = {{"rid", std::move(id)}};
    request.body = body;
    return facility.invoke("write", request);
  };
  auto wrote = raw_write(rid.dump(), Bytes{0, 1, 2, 255});
  ASSERT_THAT(wrote, IsOk());
  EXPECT_EQ(std::get<nlohmann::json>(*wrote), 4);
  // An empty body is a valid write of zero bytes.
  auto empty = raw_write(rid.dump(), {});
  ASSERT_THAT(empty, IsOk());
  EXPECT_EQ(std::get<nlohmann::json>(*empty), 0);
  EXPECT_EQ(read_file(home.home() / "raw.bin"), std::string("\0\1\2\xff", 4));
  // An empty string, a letter, a negative number and a trailing space are all refused with the
  // same header message.
  for (const char* bad : {"", "x", "-1", "1 "}) {
    SCOPED_TRACE(bad);
    auto refused = raw_write(bad, Bytes{1});
    EXPECT_THAT(refused, FailsWithMessage("invalid header `rid`: expected a resource id"));
  }
  // A well-formed id that was never handed out fails with the invalid-resource message instead.
  auto unknown = raw_write("999", Bytes{1});
  EXPECT_THAT(unknown, FailsWithMessage("resource id 999 is invalid"));
  json_of("close", {{"rid", rid}});
}

TEST_F(HandlesTest, OpenOptions) {
  write_file(home.home() / "exists.txt", "abc");
  struct Case {
    const char* name;
    std::string path;
    nlohmann::json options;
    std::string error;  // empty: opens
  };
  const std::vector<Case> cases = {
      {"read by default", home_path("exists.txt"), nlohmann::json::object(), ""},
      {"append", home_path("exists.txt"), {{"append", true}}, ""},
      {"create", home_path("made.txt"), {{"write", true}, {"create", true}}, ""},
      {"createNew on an existing file",
       home_path("exists.txt"),
       {{"write", true}, {"createNew", true}},
       "failed to open file at path: " + home_path("exists.txt") +
           " with error: " + system_text(platform::FileErrorCode::already_exists)},
      {"missing without create",
       home_path("none.txt"),
       {{"write", true}},
       "failed to open file at path: " + home_path("none.txt") +
           " with error: " + system_text(platform::FileErrorCode::not_found)},
      {"truncate without write",
       home_path("exists.txt"),
       {{"read", true}, {"truncate", true}},
       "invalid open options: truncate needs write without append"},
      {"create without write",
       home_path("x"),
       {{"read", true}, {"create", true}},
       "invalid open options: create and createNew need write or append"},
      {"nothing to do",
       home_path("x"),
       {{"read", false}},
       "invalid open options: no read, write or append"},
      {"flag not a boolean",
       home_path("x"),
       {{"write", 1}},
       "invalid argument `write`: expected true or false"},
      {"outside", system_file().path, nlohmann::json::object(),
       "forbidden path: " + system_file().path},
  };
  // Each case either opens, and is closed at once, or fails with exactly the expected message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = call("open", {{"path", c.path}, {"options", c.options}});
    if (c.error.empty()) {
      ASSERT_THAT(answer, IsOk());
      json_of("close", {{"rid", std::get<nlohmann::json>(*answer)}});
    } else {
      EXPECT_THAT(answer, FailsWithMessage(c.error));
    }
  }
  // The appender's byte lands after "abc". Opening with truncate while the appender is still open
  // empties the file immediately; both handles are closed afterwards.
  auto appender =
      json_of("open", {{"path", home_path("exists.txt")}, {"options", {{"append", true}}}});
  json_of("write", {{"rid", appender}, {"data", {100}}});
  EXPECT_EQ(read_file(home.home() / "exists.txt"), "abcd");
  auto truncating = json_of("open", {{"path", home_path("exists.txt")},
                                     {"options", {{"write", true}, {"truncate", true}}}});
  EXPECT_EQ(read_file(home.home() / "exists.txt"), "");
  json_of("close", {{"rid", truncating}});
  json_of("close", {{"rid", appender}});
}

// Eight threads each open and close the same file 50 times. Each thread writes only its own slot
// in failures, so no lock is needed, and an empty slot means success.
TEST_F(HandlesTest, ResourcesFromManyThreads) {
  write_file(home.home() / "shared.txt", "x");
  std::vector<std::thread> threads;
  std::vector<std::string> failures(8);
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        FsRequest open;
        open.args = {{"path", home_path("shared.txt")}};
        auto rid = facility.invoke("open", open);
        if (!rid) {
          failures[t] = rid.error().message();
          return;
        }
        FsRequest close;
        close.args = {{"rid", std::get<nlohmann::json>(*rid)}};
        if (auto closed = facility.invoke("close", close); !closed) {
          failures[t] = closed.error().message();
          return;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
}

// The facility lists 24 commands, each name once. A name outside the list, such as watch, fails
// with a not-found message.
TEST(FacilityTest, AnswersItsCommandsOnly) {
  auto commands = FsFacility::commands();
  auto named = [&](std::string_view name) {
    return std::ranges::count(commands, name, &FsCommand::name);
  };
  EXPECT_EQ(commands.size(), 24u);
  EXPECT_EQ(named("close"), 1);
  EXPECT_EQ(named("watch"), 0);
  TempHome home;
  FsFacility facility({}, home.folders(), [] { return global_fs_scope(); });
  auto watch = facility.invoke("watch", {});
  EXPECT_THAT(watch, FailsWithMessage("Command watch not found"));
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing
