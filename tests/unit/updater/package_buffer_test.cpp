/*
 * Tests PackageBuffer, a growable byte store for downloaded packages, and package_buffer_growth,
 * which picks its next capacity from the current capacity, the bytes needed and an announced size.
 */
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
  // Forty chunks of 70000 bytes make 2800000 bytes, so the buffer passes through several
  // capacities.
  for (int i = 0; i < 40; ++i) buffer.append(chunk);  // grows past 1 MiB and 2 MiB
  PackageBuffer moved = std::move(buffer);
  // A moved-from buffer reports size zero.
  EXPECT_EQ(buffer.size(), 0u);
  ASSERT_EQ(moved.size(), chunk.size() * 40);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(std::equal(chunk.begin(), chunk.end(), moved.bytes().begin() + i * chunk.size()));
  }

  // Growth follows the data; a size announced beforehand only keeps it from passing that size.
  PackageBuffer announced;
  announced.announce(2500);
  // Announcing a size reserves nothing; capacity stays zero until data arrives.
  EXPECT_EQ(announced.capacity(), 0u);
  announced.append(std::span(chunk).first(1000));
  const auto capacity = announced.capacity();
  EXPECT_LT(capacity, std::size_t{1} << 20);
  announced.append(std::span(chunk).subspan(1000, 1500));
  // The first growth stopped at the announced 2500, so the remaining 1500 bytes fit without
  // growing again.
  EXPECT_EQ(announced.capacity(), capacity);
  EXPECT_EQ(announced.bytes()[2499], chunk[2499]);
}

TEST(PackageBufferTest, GrowsGeometricallyUpToAnAnnouncedSizeTheDataIsWithin) {
  constexpr std::size_t MiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::size_t capacity, needed;
    std::uint64_t announced;
    std::size_t grown;
  };
  // The first growth is 1 MiB, or the announced size when that is smaller and still covers the
  // need. Later growth doubles, capped by the announced size only when the need fits under it. A
  // need larger than double is taken as it is.
  const Case cases[] = {
      {"first growth", 0, 1000, 0, MiB},
      {"first growth, small announced", 0, 1000, 2500, 2500},
      {"first growth, large announced", 0, 1000, std::uint64_t{1} << 30, MiB},
      {"doubling", 4 * MiB, 4 * MiB + 1, 0, 8 * MiB},
      {"doubling capped by the announced size", 4 * MiB, 4 * MiB + 1, 5 * MiB, 5 * MiB},
      {"data past the announced size", 4 * MiB, 4 * MiB + 1, 4 * MiB, 8 * MiB},
      {"one append larger than double", MiB, 5 * MiB, 0, 5 * MiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(package_buffer_growth(c.capacity, c.needed, c.announced), c.grown);
  }
}

}  // namespace
}  // namespace quillmar::platform
