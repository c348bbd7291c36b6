/*
 * Checks the size limit on bridge request bodies. refuse_announced_body reads an announced length
 * from the headers before any body is read, then either marks the request too large or reserves
 * body room for that size. append_bridge_body then adds chunks until the total would pass
 * kMaxBridgeBody. At that point it refuses, sets body_too_large and drops the buffer.
 */
#include "platform/bridge_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::platform {
namespace {

// Header names match without regard to case. A length that does not parse is not refused, while
// one past the limit or too long for 64 bits is.
TEST(BridgeBody, ABodyAnnouncedTooLargeIsRefusedUnread) {
  struct Case {
    const char* name;
    HttpHeaders headers;
    bool refused;
    std::size_t room;
  } cases[] = {
      {"nothing announced", {}, false, 0},
      {"bridge script's length", {{"X-Quillmar-Body-Length", "4096"}}, false, 4096},
      {"at the limit",
       {{"x-quillmar-body-length", std::to_string(kMaxBridgeBody)}},
       false,
       kMaxBridgeBody},
      {"one byte past the limit",
       {{"x-quillmar-body-length", std::to_string(kMaxBridgeBody + 1)}},
       true,
       0},
      {"Content-Length past the limit", {{"Content-Length", "314572800"}}, true, 0},
      {"more digits than 64 bits hold", {{"Content-Length", "99999999999999999999999"}}, true, 0},
      {"not a number", {{"Content-Length", "12ab"}}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeHttpRequest request;
    request.headers = c.headers;
    EXPECT_EQ(refuse_announced_body(request), c.refused);
    EXPECT_EQ(request.body_too_large, c.refused);
    EXPECT_GE(request.body.capacity(), c.room);
  }
}

TEST(BridgeBody, ReadingStopsAtTheLimit) {
  BridgeHttpRequest request;
  // Two halves reach the limit; one more byte passes it, and the refusal frees the stored body, so
  // capacity falls to zero.
  std::vector<std::uint8_t> chunk(kMaxBridgeBody / 2, 7);
  EXPECT_TRUE(append_bridge_body(request, chunk));
  EXPECT_TRUE(append_bridge_body(request, chunk));
  EXPECT_FALSE(append_bridge_body(request, std::vector<std::uint8_t>{1}));
  EXPECT_TRUE(request.body_too_large);
  EXPECT_EQ(request.body.capacity(), 0u);
}

}  // namespace
}  // namespace quillmar::platform
