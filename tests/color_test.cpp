/*
 * Checks the packed pixel in both directions, from channels to the word and its bytes in memory,
 * and from the word back to channels.
 */
#include "gfx/color.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

struct ColorCase {
  const char* name;
  CColor color;
  uint32_t value;
  std::array<uint8_t, 4> bytes;  // in memory order: blue, green, red, alpha
};

TEST(Color, PacksChannelsAsArgbWithBlueFirstInMemory) {
  const ColorCase cases[] = {
      {"default is opaque black", CColor(), 0xFF000000u, {0x00, 0x00, 0x00, 0xFF}},
      {"opaque white", CColor(255, 255, 255, 255), 0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"distinct channels", CColor(0x12, 0x34, 0x56, 0x78), 0x78123456u, {0x56, 0x34, 0x12, 0x78}},
      {"red only", CColor(255, 0, 0, 0), 0x00FF0000u, {0x00, 0x00, 0xFF, 0x00}},
      {"from the packed word", CColor(0x80C0E0F0u), 0x80C0E0F0u, {0xF0, 0xE0, 0xC0, 0x80}},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.color.value, c.value);
    std::array<uint8_t, 4> bytes{};
    // Comparing words alone would not show the byte order, so the raw bytes are copied out; the
    // expected order holds on a little-endian machine.
    std::memcpy(bytes.data(), &c.color, sizeof c.color);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(Color, ChannelsReadBackFromThePackedWord) {
  // The four channels differ, so a getter that reads the wrong byte fails: Red shifts right by 16
  // to 0x80C0 and keeps 0xC0.
  const CColor color(0x80C0E0F0u);
  EXPECT_EQ(color.Alpha(), 0x80);
  EXPECT_EQ(color.Red(), 0xC0);
  EXPECT_EQ(color.Green(), 0xE0);
  EXPECT_EQ(color.Blue(), 0xF0);
}

}  // namespace
