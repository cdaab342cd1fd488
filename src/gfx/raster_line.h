#pragma once

#include <cstddef>

#include "gfx/pixel_index.h"

// Bresenham's line from (x0, y0) to (x1, y1) on a buffer `width` pixels wide: hands plot() the
// element index of each pixel from the start point to the end point, both included, each once;
// a line whose end points coincide plots nothing. The longer extent drives. err is
// 2 * major * (e - 1/2), where e is how far the ideal line at the next pixel lies past the
// current minor coordinate, in pixels: a whole number, and the minor coordinate steps when
// err >= 0, so an exact tie goes towards the end point.
template <typename Plot>
inline void RasterLine(int x0, int y0, int x1, int y1, int width, Plot&& plot) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  const int ax = dx < 0 ? -dx : dx;
  const int ay = dy < 0 ? -dy : dy;
  if (ax == 0 && ay == 0) return;

  const bool xDrives = ax >= ay;
  const int major = xDrives ? ax : ay;
  const int minor = xDrives ? ay : ax;
  const std::ptrdiff_t rowStep = std::ptrdiff_t{sy} * width;
  const std::ptrdiff_t majorStep = xDrives ? sx : rowStep;
  const std::ptrdiff_t minorStep = xDrives ? rowStep : sx;

  std::ptrdiff_t index = PixelIndex(x0, y0, width);
  int err = -major;
  for (int n = 0; n <= major; ++n) {
    err += 2 * minor;
    plot(index);
    if (err >= 0) {
      index += minorStep;
      err -= 2 * major;
    }
    index += majorStep;
  }
}
