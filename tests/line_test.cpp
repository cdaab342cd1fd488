/*
 * Checks the pixels a line is made of, their order and their storage in the screen buffer. A
 * lambda passed to RasterLine collects each plotted index, which is turned back into a coordinate
 * and compared with lists written by hand or with a rounding formula that needs no running error
 * term. The formula is tried on a ring of slopes and on random lines. The last test goes through
 * DrawLine instead, which draws into the global screen, so that has to be pointed at a buffer
 * first.
 */
#include "gfx/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "gfx/raster_line.h"
#include "gfx/screen.h"

namespace {

struct Pixel {
  int x, y;
  bool operator==(const Pixel& other) const { return x == other.x && y == other.y; }
};

// Googletest finds this by argument-dependent lookup and prints coordinates, not raw bytes, when a
// comparison fails.
void PrintTo(const Pixel& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;

// Undoes index = y * 640 + x: 154759 gives 154759 % 640 = 519 and 154759 / 640 = 241. This holds
// only while x stays within 0 to 639 and y is not negative, so callers keep both ends on the
// screen.
std::vector<Pixel> Plotted(int x0, int y0, int x1, int y1) {
  std::vector<Pixel> pixels;
  RasterLine(x0, y0, x1, y1, kWidth, [&pixels](std::ptrdiff_t index) {
    pixels.push_back({static_cast<int>(index % kWidth), static_cast<int>(index / kWidth)});
  });
  return pixels;
}

TEST(RasterLine, PlotsThesePixelsInThisOrder) {
  const struct {
    const char* name;
    int x0, y0, x1, y1;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"zero length", 5, 5, 5, 5, {}},
      {"horizontal, leftwards", 3, 7, 0, 7, {{3, 7}, {2, 7}, {1, 7}, {0, 7}}},
      {"horizontal, rightwards", 0, 7, 3, 7, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}},
      {"vertical, downwards", 2, 2, 2, 5, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
      {"vertical, upwards", 2, 5, 2, 2, {{2, 5}, {2, 4}, {2, 3}, {2, 2}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"diagonal, up and left", 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
      {"steep", 0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
      {"shallow", 0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {"tie goes towards the end", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"same tie, drawn back", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {"steep tie", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"steep tie, drawn back", 1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}, {0, 0}}},
      {"one pixel apart", 520, 240, 519, 241, {{520, 240}, {519, 241}}},
      {"neighbours in a row", 10, 10, 11, 10, {{10, 10}, {11, 10}}},
      {"steep, up and right", 1, 5, 3, 0, {{1, 5}, {1, 4}, {2, 3}, {2, 2}, {3, 1}, {3, 0}}},
      {"last row", 639, 479, 636, 479, {{639, 479}, {638, 479}, {637, 479}, {636, 479}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Plotted(c.x0, c.y0, c.x1, c.y1), c.pixels) << c.name;
  }
}

// The minor coordinate of the pixel at `n` steps along the driving axis: the ideal line's
// offset n * minor / major rounded to the nearest whole pixel, halves towards the end point.
int NearestMinorOffset(int n, int major, int minor) {
  // Adding half the divisor before dividing rounds to nearest. With major 4 and minor 1, n = 1
  // gives 6 / 8 = 0 and n = 2, an exact half, gives 8 / 8 = 1. Major must not be 0, and no
  // argument negative, as division truncates towards zero.
  return (2 * n * minor + major) / (2 * major);
}

// The two ends must differ: a zero-length line plots nothing, but the count expected here is at
// least 1.
void ExpectBresenhamProperties(int x0, int y0, int x1, int y1) {
  SCOPED_TRACE(testing::Message() << "(" << x0 << ", " << y0 << ") -> (" << x1 << ", " << y1
                                  << ")");
  const std::vector<Pixel> pixels = Plotted(x0, y0, x1, y1);
  const int ax = std::abs(x1 - x0);
  const int ay = std::abs(y1 - y0);
  const int major = std::max(ax, ay);
  // Fatal, because front and back below are undefined on an empty vector.
  ASSERT_EQ(pixels.size(), static_cast<size_t>(major + 1));
  EXPECT_EQ(pixels.front(), (Pixel{x0, y0}));
  EXPECT_EQ(pixels.back(), (Pixel{x1, y1}));

  std::set<std::pair<int, int>> distinct;
  for (size_t n = 0; n < pixels.size(); ++n) {
    const Pixel p = pixels[n];
    distinct.insert({p.x, p.y});
    const int along = ax >= ay ? std::abs(p.x - x0) : std::abs(p.y - y0);
    const int across = ax >= ay ? std::abs(p.y - y0) : std::abs(p.x - x0);
    ASSERT_EQ(along, static_cast<int>(n)) << "pixel " << n << " is off the driving axis";
    // The offset has no sign, so this alone would accept a line bending to the wrong side. Such a
    // line could not reach its end point without a jump that the touch checks below report.
    ASSERT_EQ(across, NearestMinorOffset(static_cast<int>(n), major, ax >= ay ? ay : ax))
        << "pixel " << n << " is not the nearest to the ideal line";
    if (n > 0) {
      EXPECT_LE(std::abs(p.x - pixels[n - 1].x), 1) << "pixel " << n << " does not touch";
      EXPECT_LE(std::abs(p.y - pixels[n - 1].y), 1) << "pixel " << n << " does not touch";
    }
  }
  EXPECT_EQ(distinct.size(), pixels.size()) << "a pixel was plotted twice";
}

// Every slope in every octant: from a centre to each point of a square ring around it.
TEST(RasterLine, EverySlopeFromACentre) {
  const int cx = 320;
  const int cy = 240;
  const int r = 37;
  // One offset is always 37 long, so no line has zero length, and all stay on the screen.
  for (int t = -r; t <= r; ++t) {
    ExpectBresenhamProperties(cx, cy, cx + t, cy - r);
    ExpectBresenhamProperties(cx, cy, cx + t, cy + r);
    ExpectBresenhamProperties(cx, cy, cx - r, cy + t);
    ExpectBresenhamProperties(cx, cy, cx + r, cy + t);
  }
}

TEST(RasterLine, RandomLinesAcrossTheScreen) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> x(0, kWidth - 1);
  std::uniform_int_distribution<int> y(0, kHeight - 1);
  for (int i = 0; i < 2000; ++i) {
    // Separate statements fix the order of the draws, which function arguments would leave
    // unspecified.
    const int x0 = x(random);
    const int y0 = y(random);
    const int x1 = x(random);
    const int y1 = y(random);
    if (x0 == x1 && y0 == y1) continue;
    ExpectBresenhamProperties(x0, y0, x1, y1);
  }
}

// DrawLine writes the colour into the global screen's buffer at exactly the rasterised pixels.
TEST(DrawLine, StoresTheColorInTheScreenBuffer) {
  std::vector<CColor> buffer(kPixels, CColor(0u));
  screen.width = kWidth;
  screen.height = kHeight;
  screen.pixels = buffer.data();
  DrawLine(0, 0, 4, 1, CColor(0x12, 0x34, 0x56, 0x78));
  DrawLine(639, 479, 639, 476, CColor(255, 255, 255, 255));
  // A zero-length line stores nothing, so the element at (9, 9) must still be 0.
  DrawLine(9, 9, 9, 9, CColor(255, 255, 255, 255));
  screen.pixels = nullptr;

  std::vector<uint32_t> expected(kPixels, 0u);
  // Indices 642 to 644 are x = 2 to 4 in row 1, and the fourth colour argument lands in the top
  // byte.
  for (int index : {0, 1, 642, 643, 644}) expected[index] = 0x78123456u;
  for (int y = 476; y <= 479; ++y) expected[(y * kWidth) + 639] = 0xFFFFFFFFu;
  std::vector<uint32_t> stored;
  stored.reserve(buffer.size());
  for (CColor c : buffer) stored.push_back(c.value);
  EXPECT_EQ(stored, expected);
}

}  // namespace
