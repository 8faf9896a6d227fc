// The download body store keeps every byte while it moves from malloc to mapped memory and grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/web/download_buffer.h"

namespace engine {
namespace {

std::vector<std::uint8_t> pattern(std::size_t size, std::size_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i + seed) * 2654435761u >> 13);
  return bytes;
}

TEST(DownloadBuffer, keeps_every_byte_across_growth) {
  // Chunk sizes that cross the switch to mapped memory and several remaps after it.
  struct Case {
    std::size_t reserve_first;
    std::size_t chunk;
    std::size_t total;
  };
  const Case cases[] = {
      {0, 16 * 1024, 20 * 1024 * 1024},            // unknown length: grows from nothing
      {0, 3 * 1024 * 1024 + 1, 23 * 1024 * 1024},  // chunks bigger than the small-body limit
      {1000, 777, 6 * 1024 * 1024},                // a small reservation, then outgrown
      {9 * 1024 * 1024, 512 * 1024, 9 * 1024 * 1024},  // the announced length exactly
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> expected = pattern(c.total, c.chunk);
    DownloadBuffer buffer;
    ASSERT_TRUE(buffer.reserve(c.reserve_first));
    for (std::size_t at = 0; at < c.total; at += c.chunk) {
      ASSERT_TRUE(buffer.append(expected.data() + at, std::min(c.chunk, c.total - at)));
    }
    ASSERT_EQ(buffer.size(), c.total) << c.chunk;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.bytes().begin())) << c.chunk;
    EXPECT_GE(buffer.capacity(), c.total);
  }
}

TEST(DownloadBuffer, clear_keeps_room_and_starts_over) {
  DownloadBuffer buffer;
  const auto first = pattern(5 * 1024 * 1024, 1);
  ASSERT_TRUE(buffer.append(first.data(), first.size()));
  const std::size_t room = buffer.capacity();

  buffer.clear();
  const auto second = pattern(100, 2);
  ASSERT_TRUE(buffer.append(second.data(), second.size()));

  EXPECT_EQ(buffer.capacity(), room);
  ASSERT_EQ(buffer.size(), second.size());
  EXPECT_TRUE(std::equal(second.begin(), second.end(), buffer.bytes().begin()));
}

TEST(DownloadBuffer, impossible_size_is_refused_and_contents_stay) {
  DownloadBuffer buffer;
  const auto bytes = pattern(64, 3);
  ASSERT_TRUE(buffer.append(bytes.data(), bytes.size()));

  EXPECT_FALSE(buffer.reserve(std::numeric_limits<std::size_t>::max()));
  EXPECT_FALSE(buffer.append(bytes.data(), std::numeric_limits<std::size_t>::max() - 10));

  ASSERT_EQ(buffer.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.bytes().begin()));
}

TEST(DownloadBuffer, move_hands_over_the_bytes) {
  DownloadBuffer source;
  const auto bytes = pattern(6 * 1024 * 1024, 4);
  ASSERT_TRUE(source.append(bytes.data(), bytes.size()));

  DownloadBuffer target;
  target = std::move(source);

  EXPECT_TRUE(source.empty());
  ASSERT_EQ(target.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), target.bytes().begin()));
}

TEST(DownloadBuffer, room_never_grows_past_the_limit) {
  // Limits below, at and far above the switch to mapped memory, one of them not a whole huge page.
  const std::size_t kMiB = 1024 * 1024;
  const std::size_t limits[] = {1 * kMiB, 5 * kMiB, 16 * kMiB + 4096, 40 * kMiB};
  const auto chunk = pattern(64 * 1024 + 3, 9);
  for (const std::size_t limit : limits) {
    DownloadBuffer buffer;
    buffer.set_limit(limit);
    std::size_t peak = 0;
    while (buffer.append(chunk.data(), chunk.size())) peak = std::max(peak, buffer.capacity());
    EXPECT_LE(peak, limit) << limit;
    EXPECT_LE(buffer.size(), limit) << limit;
    EXPECT_GT(buffer.size() + chunk.size(), limit) << limit;  // it stopped only for the limit
    EXPECT_FALSE(buffer.reserve(limit + 1)) << limit;
    EXPECT_LE(buffer.capacity(), limit) << limit;
    // What was taken in stays whole.
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), buffer.bytes().begin())) << limit;
  }
}

}  // namespace
}  // namespace engine
