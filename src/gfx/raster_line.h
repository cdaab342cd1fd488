#pragma once

// Bresenham's line from (x0, y0) to (x1, y1) on a buffer `width` pixels wide: hands plot() the
// element index (y * width + x) of each pixel, from the start point to the end point, each once.
// Both end points are included; a line whose end points coincide plots nothing.

namespace raster_detail {

// Plots `count` pixels from element `index`, the driving coordinate advancing by `majorStep`
// elements a pixel. The error term err is 2 * major * (e - 1/2), where e is how far the ideal
// line at the next pixel lies past the current minor coordinate, in pixels; the minor coordinate
// steps by `minorStep` elements when err >= 0, so an exact tie goes towards the end point.
template <typename Plot>
inline void Driven(int index, int count, int majorStep, int minorStep, int major, int minor,
                   Plot& plot) {
  int err = -major;
  for (; count > 0; --count) {
    err += 2 * minor;
    plot(index);
    if (err >= 0) {
      index += minorStep;
      err -= 2 * major;
    }
    index += majorStep;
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
  const int rowStep = sy * width;
  int index = y0 * width + x0;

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
