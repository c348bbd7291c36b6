/*
 * Tests command_table, which turns a list of named commands into one command handler. Each entry
 * says whether it runs on the main thread, answering before the handler returns, or on a worker
 * thread, answering later. An entry either returns a Result or writes to a Responder itself. The
 * fixture records, under a mutex, the thread each command ran on, so tests can compare it with the
 * test thread.
 */
#include "framework/command_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "context/application_context.h"
#include "framework/application_core.h"
#include "unit/framework/fake_event_loop.h"

namespace quillmar::framework {
namespace {

// One call through a table: where its command ran, and whether the answer came before the
// handler returned.
struct Outcome {
  // Starts as an error, so a call that times out is left with a failing answer.
  InvokeResult answer = fail(ErrorKind::test, "no answer");
  bool answered_within_the_call = false;
  // Keeps the default std::thread::id{} when the answer never arrived.
  std::thread::id ran_on;
};

class CommandTableTest : public ::testing::Test {
 protected:
  CommandTableTest()
      : core_(std::make_shared<ApplicationCore>(context::build_context(), PluginSet{},
                                                std::make_unique<testing::FakeEventLoop>())),
        handler_(command_table({
            {"here", RunsOn::main_thread,
             [this](const Invocation&) -> Result<nlohmann::json> { return noted("here"); }},
            {"there", RunsOn::worker,
             [this](const Invocation&) -> Result<nlohmann::json> { return noted("there"); }},
            {"refused", RunsOn::worker,
             [](const Invocation&) -> Result<nlohmann::json> {
               return fail(ErrorKind::arguments, "invalid args `path` for command `refused`");
             }},
            {"raw", RunsOn::main_thread,
             [this](const Invocation&, Responder& responder) {
               noted("raw");
               responder.bytes({1, 2});
             }},
        })) {}

  Outcome call(std::string command) {
    // The callback holds the promise by shared_ptr, so the promise outlives this call if the
    // answer arrives after the ten-second wait has given up.
    auto delivered = std::make_shared<std::promise<InvokeResult>>();
    auto future = delivered->get_future();
    Invocation invocation{command, nlohmann::json::object(), {}, "main", "main",
                          {},      ApplicationHandle(core_)};
    handler_(std::move(invocation), Responder(command, [delivered](InvokeResult result) {
               delivered->set_value(std::move(result));
             }));
    Outcome outcome;
    // A zero-length wait checks readiness right after the handler returned, which tells an inline
    // answer apart from one sent later by a worker.
    outcome.answered_within_the_call =
        future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return outcome;
    outcome.answer = future.get();
    std::lock_guard lock(mutex_);
    outcome.ran_on = ran_on_;
    return outcome;
  }

  // Records the thread under the mutex, because a worker command writes ran_on_ while the test
  // thread later reads it.
  nlohmann::json noted(const char* name) {
    std::lock_guard lock(mutex_);
    ran_on_ = std::this_thread::get_id();
    return name;
  }

  std::shared_ptr<ApplicationCore> core_;
  CommandHandler handler_;
  std::mutex mutex_;
  std::thread::id ran_on_;
};

TEST_F(CommandTableTest, AMainThreadCommandAnswersWithinTheCallAndAWorkerCommandElsewhere) {
  auto here = call("here");
  ASSERT_TRUE(here.answer) << here.answer.error().debug();
  EXPECT_EQ(std::get<nlohmann::json>(*here.answer), "here");
  EXPECT_TRUE(here.answered_within_the_call);
  // The main-thread command ran on the test thread itself.
  EXPECT_EQ(here.ran_on, std::this_thread::get_id());

  auto there = call("there");
  ASSERT_TRUE(there.answer) << there.answer.error().debug();
  EXPECT_EQ(std::get<nlohmann::json>(*there.answer), "there");
  // The worker command ran on some other, real thread.
  EXPECT_NE(there.ran_on, std::this_thread::get_id());
  EXPECT_NE(there.ran_on, std::thread::id{});
}

TEST_F(CommandTableTest, ErrorsBytesAndUnknownNamesAnswerAsTheCommandGaveThem) {
  auto refused = call("refused");
  ASSERT_FALSE(refused.answer);
  EXPECT_EQ(refused.answer.error().message(), "invalid args `path` for command `refused`");

  auto raw = call("raw");
  ASSERT_TRUE(raw.answer) << raw.answer.error().debug();
  EXPECT_EQ(std::get<Bytes>(*raw.answer), (Bytes{1, 2}));

  // Unknown names, including one that differs only in case and the empty name, are answered at
  // once with "Command <name> not found".
  for (std::string unknown : {"gone", "Here", ""}) {
    SCOPED_TRACE(unknown);
    auto answer = call(unknown);
    EXPECT_TRUE(answer.answered_within_the_call);
    ASSERT_FALSE(answer.answer);
    EXPECT_EQ(answer.answer.error().message(), "Command " + unknown + " not found");
  }
}

}  // namespace
}  // namespace quillmar::framework
