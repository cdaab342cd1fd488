#include "app/ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "gfx/raster_line.h"
#include "support/trace.h"

namespace {

// The program's own vertex and segment arithmetic, checked here against the design's vertex
// table and counts and against the committed picture.
CPoint TraceVertex(int k) { return EllipseVertex(k, 320, 240, 200, 100); }

// The element indices that the program's rasteriser plots for segment k, in order; `reversed`
// draws it from vertex k to vertex k - 1 instead.
std::vector<int> TraceSegmentPixels(int k, bool reversed = false) {
  CPoint from = TraceVertex(k - 1);
  CPoint to = TraceVertex(k);
  if (reversed) std::swap(from, to);
  std::vector<int> plotted;
  RasterLine(from.x, from.y, to.x, to.y, kScreenWidth,
             [&plotted](std::ptrdiff_t index) { plotted.push_back(static_cast<int>(index)); });
  return plotted;
}

TEST(EllipseVertex, ThesePixels) {
  const struct {
    int k, x, y;
  } cases[] = {
      {0, 520, 240},   {1, 519, 241},   {2, 519, 243},   {45, 461, 310},  {90, 319, 339},
      {135, 178, 310}, {180, 120, 239}, {270, 320, 140}, {359, 519, 238}, {360, 519, 240},
  };
  for (const auto& c : cases) {
    const CPoint vertex = TraceVertex(c.k);
    EXPECT_EQ(vertex.x, c.x) << "vertex " << c.k;
    EXPECT_EQ(vertex.y, c.y) << "vertex " << c.k;
  }
}

TEST(Trace, FirstAndLastSegments) {
  EXPECT_EQ(TraceSegmentPixels(1), (std::vector<int>{(240 * 640) + 520, (241 * 640) + 519}));
  EXPECT_EQ(TraceSegmentPixels(360),
            (std::vector<int>{(238 * 640) + 519, (239 * 640) + 519, (240 * 640) + 519}));
}

// Only the exact vertex arithmetic and rasteriser reproduce these counts.
TEST(Trace, WholePictureFacts) {
  size_t stores = 0;
  std::set<int> white;
  int minX = 640;
  int maxX = -1;
  int minY = 480;
  int maxY = -1;
  int segmentsChangedByDirection = 0;
  for (int k = 1; k <= kTraceSegments; ++k) {
    const CPoint a = TraceVertex(k - 1);
    const CPoint b = TraceVertex(k);
    EXPECT_FALSE(a.x == b.x && a.y == b.y) << "segment " << k << " has zero length";
    const std::vector<int> pixels = TraceSegmentPixels(k);
    stores += pixels.size();
    white.insert(pixels.begin(), pixels.end());
    for (const CPoint p : {a, b}) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    const std::vector<int> back = TraceSegmentPixels(k, true);
    if (std::set<int>(pixels.begin(), pixels.end()) != std::set<int>(back.begin(), back.end())) {
      ++segmentsChangedByDirection;
    }
  }
  EXPECT_EQ(stores, 1267u);
  EXPECT_EQ(white.size(), 908u);
  EXPECT_EQ(minX, 120);
  EXPECT_EQ(maxX, 520);
  EXPECT_EQ(minY, 140);
  EXPECT_EQ(maxY, 339);
  EXPECT_EQ(segmentsChangedByDirection, 114);
}

// Each segment the program computes plots exactly the committed pixels, in the committed order.
TEST(Trace, EverySegmentIsTheCommittedOne) {
  for (int k = 1; k <= kTraceSegments; ++k) {
    EXPECT_EQ(TraceSegmentPixels(k), TraceSegment(k)) << "segment " << k;
  }
  const std::vector<uint32_t> picture = TracePicture();
  EXPECT_EQ(std::count(picture.begin(), picture.end(), kWhite), 908);
}

}  // namespace
