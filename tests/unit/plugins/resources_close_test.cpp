/*
 * Exercises resources close against resources made by the fs plugin and one added straight to the
 * app's ResourceTable. Each test creates a resource, closes it, then checks that every later use
 * of that id fails with the same invalid-id message, whether it goes through resources or fs.
 * After a close, the next id handed out is larger than the closed one. SetUp passes the fixture's
 * folder to drop before any test body runs.
 */
#include <string>

#include "framework/resource_table.h"
#include "support/result_matchers.h"
#include "unit/plugins/plugin_app_fixture.h"

namespace quillmar::plugins::testing {
namespace {

class ResourcesCloseTest : public PluginCallTest {
 protected:
  // Runs after the fixture is constructed, so folder already exists when its path goes to drop.
  void SetUp() override { drop({folder.path()}); }

  // Initialised from sandbox().outside() when the fixture is built, which is before SetUp reads
  // its path.
  TempDir folder{sandbox().outside()};
};

TEST_F(ResourcesCloseTest, ClosesAFileHandleOnceAndTheIdIsNeverHandedOutAgain) {
  auto rid = json_of("fs", "create", {{"path", folder / "handle.txt"}});
  ASSERT_TRUE(rid.is_number_unsigned());
  // The bytes 104 and 105 spell "hi". The reply is the count written, 2, and the read after
  // closing checks the same text.
  EXPECT_EQ(json_of("fs", "write", {{"rid", rid}, {"data", {104, 105}}}), 2);

  // A successful close answers null. Reading the file afterwards shows the written bytes reached
  // it.
  EXPECT_EQ(json_of("resources", "close", {{"rid", rid}}), nullptr);
  EXPECT_EQ(read_file(folder.path() / "handle.txt"), "hi");
  // One message serves every command given the closed id, so it is built once from the id's JSON
  // text.
  std::string invalid = "resource id " + rid.dump() + " is invalid";
  EXPECT_EQ(error_of("resources", "close", {{"rid", rid}}), invalid);
  EXPECT_EQ(error_of("fs", "write", {{"rid", rid}, {"data", {33}}}), invalid);
  EXPECT_EQ(error_of("fs", "close", {{"rid", rid}}), invalid);

  auto next = json_of("fs", "create", {{"path", folder / "handle.txt"}});
  // A create after the close yields a larger id, so the closed id is not handed out again.
  EXPECT_GT(next.get<std::uint64_t>(), rid.get<std::uint64_t>());
  // Closing through fs close also removes the id from the table that resources close consults.
  EXPECT_EQ(json_of("fs", "close", {{"rid", next}}), nullptr);
  EXPECT_EQ(error_of("resources", "close", {{"rid", next}}),
            "resource id " + next.dump() + " is invalid");
}

TEST_F(ResourcesCloseTest, ClosesALineReader) {
  write_file(folder.path() / "lines.txt", "one\ntwo\n");
  auto rid = json_of("fs", "read_text_file_lines", {{"path", folder / "lines.txt"}});
  auto line = call("fs", "read_text_file_lines_next", nlohmann::json{{"rid", rid}});
  ASSERT_THAT(line, IsOk());
  // The first line comes back as its bytes followed by a trailing 0, without the newline.
  EXPECT_EQ(std::get<framework::Bytes>(*line), (framework::Bytes{'o', 'n', 'e', 0}));

  EXPECT_EQ(json_of("resources", "close", {{"rid", rid}}), nullptr);
  EXPECT_EQ(error_of("fs", "read_text_file_lines_next", {{"rid", rid}}),
            "resource id " + rid.dump() + " is invalid");
}

TEST_F(ResourcesCloseTest, RefusesARidThatIsNotAResourceNumber) {
  // A missing rid, a negative one, a string and a fraction all fail argument parsing with one
  // message, before any table lookup.
  for (const nlohmann::json& args : {nlohmann::json::object(), nlohmann::json{{"rid", -1}},
                                     nlohmann::json{{"rid", "1"}}, nlohmann::json{{"rid", 1.5}}}) {
    SCOPED_TRACE(args.dump());
    EXPECT_EQ(error_of("resources", "close", args),
              "invalid args `rid` for command `close`: expected a resource id");
  }
  // A well-formed but unknown id passes parsing and fails at the lookup instead, with the
  // invalid-id message.
  EXPECT_EQ(error_of("resources", "close", {{"rid", 4000000000ULL}}),
            "resource id 4000000000 is invalid");
}

// Counts each close call in an int owned by the test. That int must outlive the resource.
class CountingResource : public framework::Resource {
 public:
  explicit CountingResource(int& closes) : closes_(closes) {}
  void close() override { ++closes_; }

 private:
  int& closes_;
};

TEST_F(ResourcesCloseTest, ClosingCallsTheResourcesCloseOnce) {
  int closes = 0;
  auto& table = app.state<framework::ResourceTable>();
  // Added straight to the app's table without going through fs, so only resources close releases
  // it.
  auto rid = table.add(std::make_shared<CountingResource>(closes));
  EXPECT_EQ(json_of("resources", "close", {{"rid", rid}}), nullptr);
  EXPECT_EQ(error_of("resources", "close", {{"rid", rid}}),
            "resource id " + std::to_string(rid) + " is invalid");
  // The second close failed without reaching the resource again.
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace quillmar::plugins::testing
