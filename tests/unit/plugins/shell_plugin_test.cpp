/*
 * Drives the shell plugin through error_of and checks the exact error text of each refusal. open
 * accepts only the allowed link kinds and never a chosen program. execute and spawn refuse sh and
 * leave ShellState's children empty. stdin_write and kill find no child, and watch is not a known
 * command.
 */
#include <string>

#include "unit/plugins/plugin_app_fixture.h"

namespace quillmar::plugins::testing {
namespace {

class ShellPluginTest : public PluginCallTest {};

TEST_F(ShellPluginTest, OpenRefusesAddressesOutsideWebMailAndTelephoneLinks) {
  // These are addresses the open policy refuses; here the refused address must also appear at the
  // end of the command's message.
  for (std::string address : {"file:///etc/passwd", "ftp://example.com/file", "tel:+4930123",
                              "javascript:alert(1)", "/usr/bin/xterm", "https://a", ""}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(error_of("shell", "open", {{"path", address}}),
              "not allowed to open address: " + address);
  }
}

TEST_F(ShellPluginTest, OpenRefusesAChosenProgramAndBadArguments) {
  // A valid address is still refused when a program is named with it, and the message carries the
  // program name.
  EXPECT_EQ(error_of("shell", "open", {{"path", "https://example.com"}, {"with", "firefox"}}),
            "opening with a chosen program is not allowed: firefox");
  // With path absent, or given as a number, argument parsing fails on path before with is looked
  // at.
  EXPECT_EQ(error_of("shell", "open", {{"with", nullptr}}),
            "invalid args `path` for command `open`: expected a text");
  EXPECT_EQ(error_of("shell", "open", {{"path", 7}}),
            "invalid args `path` for command `open`: expected a text");
}

TEST_F(ShellPluginTest, NoProgramCanBeRun) {
  for (std::string command : {"execute", "spawn"}) {
    SCOPED_TRACE(command);
    // Both commands fail the same scope check, so the message names the program rather than the
    // command.
    EXPECT_EQ(error_of("shell", command, {{"program", "sh"}, {"args", {"-c", "touch x"}}}),
              "program not allowed on the configured shell scope: sh");
    // Without program, argument parsing fails first, and the message carries the command name.
    EXPECT_EQ(error_of("shell", command, {{"args", {"-c"}}}),
              "invalid args `program` for command `" + command + "`: expected a text");
  }
  // Neither refused command left a child entry behind.
  EXPECT_TRUE(app.state<ShellState>().children.empty());
}

TEST_F(ShellPluginTest, NoChildCanBeWrittenToOrKilled) {
  // No child was started, so pid 1 is unknown to the plugin and no real process is reached.
  EXPECT_EQ(error_of("shell", "stdin_write", {{"pid", 1}, {"buffer", "exit\n"}}),
            "no child process with pid 1 was started by the plugin");
  EXPECT_EQ(error_of("shell", "kill", {{"cmd", "killChild"}, {"pid", 1}}),
            "no child process with pid 1 was started by the plugin");
  // Negative, zero and textual pids fail parsing before the child lookup.
  for (const nlohmann::json& pid : {nlohmann::json(-1), nlohmann::json(0), nlohmann::json("1")}) {
    SCOPED_TRACE(pid.dump());
    EXPECT_EQ(error_of("shell", "kill", {{"cmd", "killChild"}, {"pid", pid}}),
              "invalid args `pid` for command `kill`: expected a process id");
  }
  // watch has no handler, so the answer is the not-found message rather than an argument error.
  EXPECT_EQ(error_of("shell", "watch", nlohmann::json::object()), "Command watch not found");
}

}  // namespace
}  // namespace quillmar::plugins::testing
