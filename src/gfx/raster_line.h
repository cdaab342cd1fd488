#pragma once

#include <cstddef>
#include <cstdint>

// Bresenham's line from (x0, y0) to (x1, y1) on a buffer `width` pixels wide: hands plot() the
// element index (y * width + x) of each pixel, from the start point to the end point, each once.
// Both end points are included; a line whose end points coincide plots nothing.

namespace raster_detail {

// Plots `count` pixels from element `index`, the driving coordinate advancing by `majorStep`
// elements a pixel. The error term err is 2 * major * (e - 1/2), where e is how far the ideal
// line at the next pixel lies past the current minor coordinate, in pixels; the minor coordinate
// steps by `minorStep` elements when err >= 0, so an exact tie goes towards the end point.
//
// On random slopes a branch on err is mispredicted about once a run of pixels, so err and the
// element index travel in one 64-bit word, err in the upper half and the index (always a pixel
// of the buffer, so below 2^32) in the lower: the word's sign is err's, and one conditional move
// takes the major step and, when due, the minor step with err's update.
template <typename Plot>
inline void Driven(std::ptrdiff_t index, int count, std::ptrdiff_t majorStep,
                   std::ptrdiff_t minorStep, int major, int minor, Plot& plot) {
  constexpr int64_t kErrUnit = int64_t{1} << 32;
  const int64_t straight = (int64_t{2} * minor * kErrUnit) + majorStep;
  const int64_t diagonal = straight + minorStep - (int64_t{2} * major * kErrUnit);
  // err starts at -major and has already grown by 2 * minor for the first pixel.
  int64_t state = (((int64_t{2} * minor) - major) * kErrUnit) + index;
  for (; count > 0; --count) {
    plot(static_cast<std::ptrdiff_t>(static_cast<uint32_t>(state)));
    const int64_t stepped = state + diagonal;
    const int64_t kept = state + straight;
    state = state >= 0 ? stepped : kept;
  }
}

}  // namespace raster_detail

template <typename Plot>
inline void RasterLine(int x0, int y0, int x1, int y1, int width, Plot&& plot) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  const int ax = dx < 0 ? -dx : dx;
  const int ay = dy < 0 ? -dy : dy;
  const std::ptrdiff_t rowStep = std::ptrdiff_t{sy} * width;
  std::ptrdiff_t index = (std::ptrdiff_t{y0} * width) + x0;

  if (ay == 0) {
    if (ax == 0) return;
    for (int x = x0; x != x1 + sx; x += sx, index += sx) plot(index);
  } else if (ax == 0) {
    for (int y = y0; y != y1 + sy; y += sy, index += rowStep) plot(index);
  } else if (ax < ay) {
    raster_detail::Driven(index, ay + 1, rowStep, sx, ay, ax, plot);
  } else {
    raster_detail::Driven(index, ax + 1, sx, rowStep, ax, ay, plot);
  }
}
