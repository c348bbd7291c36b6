/*
 * Tests route_command, which takes a command call through the access gate, then the plugin lookup,
 * then the plugin's handler, and Responder, which delivers one answer per call. An AccessGate
 * pairs a check that returns access entries or an ACL error with a second function, which both
 * helpers here make return false. The fixture registers plugins with and without handlers, plus
 * the framework's channel plugin, on the fake loop. Exceptions thrown by handlers become error
 * answers, except std::bad_alloc, which propagates.
 */
#include "framework/command_router.h"

#include <gtest/gtest.h>

#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "context/application_context.h"
#include "framework/application_core.h"
#include "support/result_matchers.h"
#include "unit/framework/fake_event_loop.h"

namespace quillmar::framework {
namespace {

// Admits every call with one default access entry, which the fs handler reports back as its entry
// count.
AccessGate admitting() {
  return AccessGate{[](std::string_view, std::string_view, std::string_view,
                       const context::CallerOrigin&) -> Result<std::vector<context::AccessEntry>> {
                      return std::vector<context::AccessEntry>(1);
                    },
                    [] { return false; }};
}

// Refuses every call with an ACL message that names the full command key.
AccessGate refusing() {
  return AccessGate{[](std::string_view key, std::string_view, std::string_view,
                       const context::CallerOrigin&) -> Result<std::vector<context::AccessEntry>> {
                      return fail(ErrorKind::acl,
                                  "Command " + std::string{key} + " not allowed by ACL");
                    },
                    [] { return false; }};
}

// A plugin whose commands throw the way faulty plugin code does.
void throwing_handler(Invocation call, Responder responder) {
  // Each branch fails the way a different kind of faulty code does; any other command name returns
  // without answering.
  if (call.command == "json_type") {
    // What reading {"multiple": "yes"} as a boolean does.
    responder.json(nlohmann::json("yes").get<bool>());
  } else if (call.command == "not_an_exception_class") {
    throw 42;
  } else if (call.command == "out_of_memory") {
    throw std::bad_alloc();
  } else if (call.command == "in_task") {
    // The task owns the responder, so when the task throws and ends, the responder is destroyed
    // without having answered and the caller receives the "did not answer" error.
    call.handle.spawn([held = std::move(responder)] { throw std::runtime_error("task failed"); });
  }
}

class CommandRouterTest : public ::testing::Test {
 protected:
  CommandRouterTest() {
    PluginSet plugins;
    // Echoes the path argument, the window label and the number of access entries the gate
    // granted; any command other than read_file is answered with command_not_found.
    plugins.register_plugin(*PluginBuilder("fs")
                                 .command_handler([](Invocation call, Responder responder) {
                                   if (call.command != "read_file") {
                                     responder.error(command_not_found(call.command));
                                     return;
                                   }
                                   responder.json({{"path", call.args().value("path", "")},
                                                   {"window", call.window_label},
                                                   {"entries", call.access.size()}});
                                 })
                                 .build());
    // This plugin has no command handler, so every one of its commands is not found.
    plugins.register_plugin(*PluginBuilder("process").build());
    plugins.register_plugin(*PluginBuilder("thrower").command_handler(throwing_handler).build());
    // The channel plugin is wrapped by framework_plugin, and its handler answers "fetched" to
    // every command name.
    plugins.register_plugin(
        framework_plugin(PluginBuilder("__channel__").command_handler([](Invocation, Responder r) {
          r.json("fetched");
        })));
    core_ = std::make_shared<ApplicationCore>(context::build_context(), std::move(plugins),
                                              std::make_unique<testing::FakeEventLoop>());
  }

  // Routes one call from the "main" window as a remote caller and expects the answer before
  // route_command returns, which holds for the synchronous handlers here. Without an answer, the
  // test fails and the call returns a test-kind error.
  InvokeResult call(const AccessGate& gate, std::string key,
                    nlohmann::json args = nlohmann::json::object()) {
    std::optional<InvokeResult> answer;
    CommandCall command{
        key,    InvokeBody{std::move(args)},
        {},     "main",
        "main", context::CallerOrigin{context::Caller::remote, "https://app.quillmar.com/"}};
    route_command(gate, core_->plugins(), ApplicationHandle(core_), std::move(command),
                  Responder(key, [&](InvokeResult result) { answer = std::move(result); }));
    EXPECT_TRUE(answer.has_value());
    return answer ? std::move(*answer) : fail(ErrorKind::test, "no answer");
  }

  std::shared_ptr<ApplicationCore> core_;
};

TEST_F(CommandRouterTest, AnswersTheFourRefusalsInRoadOrder) {
  struct Case {
    const char* name;
    bool admit;
    std::string key;
    std::string error;
  } cases[] = {
      {"refused by the access test", false, "plugin:fs|read_file",
       "Command plugin:fs|read_file not allowed by ACL"},
      {"refusal comes before the plugin lookup", false, "plugin:tray|new",
       "Command plugin:tray|new not allowed by ACL"},
      {"no plugin of that name", true, "plugin:tray|new", "plugin tray not found"},
      {"no opener plugin either", true, "plugin:opener|open_url", "plugin opener not found"},
      {"the plugin does not know the command", true, "plugin:fs|watch", "Command watch not found"},
      {"a plugin without a handler", true, "plugin:process|exit", "Command exit not found"},
      {"no application commands, admitted or not", true, "read_file",
       "Command read_file not found"},
      {"no application commands, refused gate", false, "app_command",
       "Command app_command not found"},
      {"prefix is case-sensitive", true, "Plugin:fs|read_file",
       "Command Plugin:fs|read_file not found"},
  };
  // Keys without the case-sensitive "plugin:" prefix name application commands. There are none, so
  // such keys are "not found" whatever the gate would say.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = call(c.admit ? admitting() : refusing(), c.key);
    EXPECT_THAT(answer, FailsWithMessage(c.error));
  }
}

TEST_F(CommandRouterTest, ABodyThatCannotBeUsedIsAnsweredAfterTheAccessTest) {
  for (bool admit : {false, true}) {
    SCOPED_TRACE(admit ? "admitted" : "refused");
    std::optional<InvokeResult> answer;
    // The body is already a parse error, the way parse_bridge_request leaves a faulty body for the
    // router.
    CommandCall command{
        "plugin:fs|read_file",
        fail(ErrorKind::bridge, "the request body is not valid JSON"),
        {},
        "main",
        "main",
        context::CallerOrigin{context::Caller::remote, "https://app.quillmar.com/"}};
    route_command(admit ? admitting() : refusing(), core_->plugins(), ApplicationHandle(core_),
                  std::move(command), Responder("plugin:fs|read_file", [&](InvokeResult result) {
                    answer = std::move(result);
                  }));
    ASSERT_TRUE(answer && !*answer);
    // A refused call gets the ACL refusal, so the body fault is reported only to an admitted call.
    EXPECT_EQ(answer->error().message(), admit ? "the request body is not valid JSON"
                                               : "Command plugin:fs|read_file not allowed by ACL");
  }
}

TEST_F(CommandRouterTest, AnAdmittedCallReachesItsPluginWithTheEntriesAndLabels) {
  auto answer = call(admitting(), "plugin:fs|read_file", {{"path", "/tmp/x"}});
  ASSERT_THAT(answer, IsOk());
  // entries is 1 because the admitting gate grants one entry.
  EXPECT_EQ(std::get<nlohmann::json>(*answer),
            nlohmann::json({{"path", "/tmp/x"}, {"window", "main"}, {"entries", 1}}));
}

TEST_F(CommandRouterTest, TheChannelFetchSkipsTheAccessTestButNothingElseDoes) {
  // Even a refusing gate lets the channel plugin's fetch through, while other commands of the same
  // plugin are still refused.
  auto fetched = call(refusing(), "plugin:__channel__|fetch");
  ASSERT_TRUE(fetched);
  EXPECT_EQ(std::get<nlohmann::json>(*fetched), "fetched");
  auto other = call(refusing(), "plugin:__channel__|other");
  EXPECT_THAT(other, FailsWithMessage("Command plugin:__channel__|other not allowed by ACL"));
}

TEST_F(CommandRouterTest, WhatAPluginThrowsBecomesItsErrorAnswer) {
  struct Case {
    const char* key;
    std::string error;
  } cases[] = {
      {"plugin:thrower|json_type",
       "Command plugin:thrower|json_type failed: [json.exception.type_error.302] type must be "
       "boolean, but is string"},
      {"plugin:thrower|not_an_exception_class",
       "Command plugin:thrower|not_an_exception_class failed: unknown exception"},
  };
  // The failure text is "Command <key> failed: " followed by the exception's what() text, or
  // "unknown exception" for a thrown value that is not an exception class, such as an int.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto answer = call(admitting(), c.key);
    EXPECT_THAT(answer, FailsWithMessage(c.error));
  }
}

TEST_F(CommandRouterTest, ATaskThatThrowsEndsAndItsCommandIsAnswered) {
  // A promise carries the answer because it comes from the spawned task, which may finish after
  // route_command has returned.
  std::promise<InvokeResult> answer;
  CommandCall command{"plugin:thrower|in_task",
                      InvokeBody{nlohmann::json::object()},
                      {},
                      "main",
                      "main",
                      context::CallerOrigin{context::Caller::remote, "https://app.quillmar.com/"}};
  route_command(admitting(), core_->plugins(), ApplicationHandle(core_), std::move(command),
                Responder("plugin:thrower|in_task",
                          [&](InvokeResult result) { answer.set_value(std::move(result)); }));
  auto arrived = answer.get_future();
  // Ten seconds bounds the wait, so a lost answer fails the test instead of hanging it.
  ASSERT_EQ(arrived.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto result = arrived.get();
  EXPECT_THAT(result, FailsWithMessage("Command plugin:thrower|in_task did not answer"));
}

TEST_F(CommandRouterTest, ExhaustedMemoryIsNotTurnedIntoAnAnswer) {
  CommandCall command{"plugin:thrower|out_of_memory",
                      InvokeBody{nlohmann::json::object()},
                      {},
                      "main",
                      "main",
                      context::CallerOrigin{context::Caller::remote, "https://app.quillmar.com/"}};
  std::vector<std::string> answers;
  // std::bad_alloc escapes route_command instead of being reported as a command failure.
  EXPECT_THROW(
      route_command(
          admitting(), core_->plugins(), ApplicationHandle(core_), std::move(command),
          Responder("plugin:thrower|out_of_memory",
                    [&](InvokeResult r) { answers.push_back(r ? "ok" : r.error().message()); })),
      std::bad_alloc);
  // Any answer that is still delivered, for example when the responder is destroyed, must not
  // carry a "failed" message built from the exception.
  for (const auto& text : answers) EXPECT_EQ(text.find("failed"), std::string::npos) << text;
}

TEST(Responder, AnswersOnceAndAnswersForAHandlerThatForgot) {
  std::vector<std::string> answers;
  auto record = [&](InvokeResult r) {
    answers.push_back(r ? std::get<nlohmann::json>(*r).dump() : r.error().message());
  };
  {
    // A second answer from the same responder is ignored, so only "1" is recorded.
    Responder responder("plugin:fs|stat", record);
    responder.json(1);
    responder.json(2);
  }
  { Responder forgotten("plugin:fs|stat", record); }
  {
    // A responder moved into a worker thread answers from there, and the moved-from object left
    // behind records nothing when destroyed, so exactly three answers arrive.
    Responder from_worker("plugin:fs|read", record);
    std::thread([r = std::move(from_worker)]() mutable { r.json("late"); }).join();
  }
  EXPECT_EQ(answers,
            (std::vector<std::string>{"1", "Command plugin:fs|stat did not answer", "\"late\""}));
}

}  // namespace
}  // namespace quillmar::framework
