#include "platform/package_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace quillmar::platform {
namespace {

TEST(PackageBufferTest, KeepsEveryByteAcrossGrowthAndMoves) {
  std::vector<std::uint8_t> chunk(70000);
  std::iota(chunk.begin(), chunk.end(), std::uint8_t{0});
  PackageBuffer buffer;
  EXPECT_TRUE(buffer.bytes().empty());
  buffer.append({});
  for (int i = 0; i < 40; ++i) buffer.append(chunk);  // grows past 1 MiB and 2 MiB
  PackageBuffer moved = std::move(buffer);
  EXPECT_EQ(buffer.size(), 0u);
  ASSERT_EQ(moved.size(), chunk.size() * 40);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(std::equal(chunk.begin(), chunk.end(), moved.bytes().begin() + i * chunk.size()));
  }

  PackageBuffer announced;
  announced.reserve(2500);
  const auto capacity = announced.capacity();
  announced.append(std::span(chunk).first(2500));
  EXPECT_EQ(announced.capacity(), capacity);
  EXPECT_EQ(announced.bytes()[2499], chunk[2499]);
}

}  // namespace
}  // namespace quillmar::platform
