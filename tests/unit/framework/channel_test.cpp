/*
 * Tests three pieces of channel handling: the table that holds data pieces until they are fetched,
 * how a command argument names a channel, and the script that runs a page callback. The channel
 * test builds a core on the fake loop only so that from_argument has a handle to work with.
 */
#include "framework/channel.h"

#include <gtest/gtest.h>

#include "context/application_context.h"
#include "framework/application_core.h"
#include "framework/channel_data.h"
#include "framework/page_callback.h"
#include "support/result_matchers.h"
#include "unit/framework/fake_event_loop.h"

namespace quillmar::framework {
namespace {

TEST(ChannelDataTable, HandsEachPieceOutOnceToItsOwnChannel) {
  ChannelDataTable table;
  // store hands out a fresh id on every call, so two pieces stored for the same channel 7 get
  // different ids.
  auto first = table.store(7, {1, 2, 3});
  auto second = table.store(7, {4});
  EXPECT_NE(first, second);
  // take returns a piece only to the channel that stored it and removes it, so a second take of
  // the same id finds nothing.
  EXPECT_FALSE(table.take(8, first));
  EXPECT_EQ(table.take(7, first), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(table.take(7, first));
  EXPECT_EQ(table.take(7, second), (std::vector<std::uint8_t>{4}));
}

TEST(Channel, ReadsOnlyTheChannelMarker) {
  auto core = std::make_shared<ApplicationCore>(context::build_context(), PluginSet{},
                                                std::make_unique<testing::FakeEventLoop>());
  ApplicationHandle handle(core);
  // The argument must be a JSON string of "__CHANNEL__:" followed by a decimal id; when the id
  // text does not parse, it is echoed in backticks in the error.
  auto channel = Channel::from_argument(handle, "main", "__CHANNEL__:42");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->id(), 42u);
  struct Case {
    const char* name;
    nlohmann::json value;
    std::string error;
  } cases[] = {
      {"number", 42, "expected a channel argument"},
      {"other text", "42", "expected a channel argument"},
      {"no id", "__CHANNEL__:", "invalid channel id ``"},
      {"trailing text", "__CHANNEL__:4x", "invalid channel id `4x`"},
      {"negative", "__CHANNEL__:-1", "invalid channel id `-1`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = Channel::from_argument(handle, "main", c.value);
    EXPECT_THAT(parsed, FailsWithMessage(c.error));
  }
}

TEST(PageCallback, EmbedsThePayloadAsAsciiJson) {
  // The payload is dumped as ASCII JSON, so U+2028 is written as an escape while "</script>" is
  // left as it is.
  EXPECT_EQ(callback_script(3, {{"index", 0}, {"message", "\u2028</script>"}}),
            "window.__QUILLMAR_INTERNALS__.runCallback(3, "
            "{\"index\":0,\"message\":\"\\u2028</script>\"})");
}

}  // namespace
}  // namespace quillmar::framework
