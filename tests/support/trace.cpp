#include "support/trace.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "gfx/raster_line.h"

CPoint TraceVertex(int k) { return EllipseVertex(k, 320, 240, 200, 100); }

std::vector<int> TraceSegmentPixels(int k, bool reversed) {
  CPoint from = TraceVertex(k - 1);
  CPoint to = TraceVertex(k);
  if (reversed) std::swap(from, to);
  std::vector<int> plotted;
  RasterLine(from.x, from.y, to.x, to.y, kScreenWidth,
             [&plotted](std::ptrdiff_t index) { plotted.push_back(static_cast<int>(index)); });
  return plotted;
}

std::vector<uint32_t> TracePicture(int segments) {
  std::vector<uint32_t> picture(size_t{kScreenWidth} * kScreenHeight, 0xFF000000u);
  for (int k = 1; k <= segments; ++k) {
    for (int index : TraceSegmentPixels(k)) picture[static_cast<size_t>(index)] = 0xFFFFFFFFu;
  }
  return picture;
}
