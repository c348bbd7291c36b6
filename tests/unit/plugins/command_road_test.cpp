/*
 * Sends calls through route_command as a remote page in the main window would, so the access table
 * and the global fs scope apply before the real plugins answer. page_call packs a key and
 * arguments into such a call and waits up to 10 seconds for the responder. page_error expects a
 * failure and returns its message. The tests cover a granted file handle being created, written
 * and closed, a granted command still held to the global scope, and ungranted commands refused by
 * the table.
 */
#include <string>

#include "framework/command_router.h"
#include "support/result_matchers.h"
#include "unit/plugins/plugin_app_fixture.h"

namespace quillmar::plugins::testing {
namespace {

// Page calls from the service's page in the main window, through the program's access table to
// the real plugins.
class CommandRoadTest : public PluginCallTest {
 protected:
  framework::InvokeResult page_call(std::string key, nlohmann::json args) {
    // The promise is shared with the responder's callback, which may run on another thread or
    // after a timed-out wait returned; shared ownership keeps it alive.
    auto answer = std::make_shared<std::promise<framework::InvokeResult>>();
    auto future = answer->get_future();
    framework::Responder responder(
        key, [answer](framework::InvokeResult result) { answer->set_value(std::move(result)); });
    framework::CommandCall call{
        key,    framework::InvokeBody{std::move(args)},
        {},     "main",
        "main", {context::Caller::remote, "https://app.quillmar.com/editor"}};
    framework::route_command(framework::AccessGate::of(app.context().access), app.plugins(), app,
                             std::move(call), std::move(responder));
    // A bounded wait turns a lost answer into a test failure instead of a hang.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      return fail(ErrorKind::test, "no answer within 10 s");
    }
    return future.get();
  }

  std::string page_error(std::string key, nlohmann::json args) {
    auto answer = page_call(key, std::move(args));
    if (answer) {
      ADD_FAILURE() << key << " succeeded";
      return {};
    }
    return answer.error().message();
  }

  // A fresh folder under the sandbox home, inside the global scope.
  TempDir home{sandbox().home()};
};

TEST_F(CommandRoadTest, AGrantedFileHandleIsWrittenAndClosedByThePage) {
  // create answers with a resource id as JSON, which write and close pass back.
  auto rid = page_call("plugin:fs|create", {{"path", home / "page.txt"}});
  ASSERT_THAT(rid, IsOk());
  auto wrote =
      page_call("plugin:fs|write", {{"rid", std::get<nlohmann::json>(*rid)}, {"data", {111, 107}}});
  ASSERT_THAT(wrote, IsOk());
  auto closed = page_call("plugin:resources|close", {{"rid", std::get<nlohmann::json>(*rid)}});
  ASSERT_THAT(closed, IsOk());
  EXPECT_EQ(read_file(home.path() / "page.txt"), "ok");
  // Closing releases the id, so a second close is refused and names the id.
  EXPECT_EQ(page_error("plugin:resources|close", {{"rid", std::get<nlohmann::json>(*rid)}}),
            "resource id " + std::get<nlohmann::json>(*rid).dump() + " is invalid");
}

TEST_F(CommandRoadTest, GrantedCommandsStillKeepToTheGlobalScope) {
  std::string outside = (sandbox().outside() / "x.txt").string();
  // The table grants create, yet a path under the sandbox's outside folder is refused by the
  // scope.
  EXPECT_EQ(page_error("plugin:fs|create", {{"path", outside}}), "forbidden path: " + outside);
}

TEST_F(CommandRoadTest, TheTableGrantsNoProgramAndNoUngrantedFileCommand) {
  // Shell execute, shell kill and fs open are missing from the table. Shell open passes the table,
  // but its address check refuses a file address.
  EXPECT_EQ(page_error("plugin:shell|execute", {{"program", "sh"}}),
            "Command plugin:shell|execute not allowed by ACL");
  EXPECT_EQ(page_error("plugin:shell|kill", {{"cmd", "killChild"}, {"pid", 1}}),
            "Command plugin:shell|kill not allowed by ACL");
  EXPECT_EQ(page_error("plugin:fs|open", {{"path", home / "page.txt"}}),
            "Command plugin:fs|open not allowed by ACL");
  EXPECT_EQ(page_error("plugin:shell|open", {{"path", "file:///etc/passwd"}}),
            "not allowed to open address: file:///etc/passwd");
}

}  // namespace
}  // namespace quillmar::plugins::testing
