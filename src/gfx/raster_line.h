#pragma once

// Bresenham's line from (x0, y0) to (x1, y1) on a buffer `width` pixels wide: hands plot() the
// element index (y * width + x) of each pixel, from the start point to the end point, each once.
// Both end points are included; a line whose end points coincide plots nothing.
//
// The error term err is 2 * (longer extent) * (e - 1/2), where e is how far the ideal line at the
// next step of the driving coordinate lies past the current minor coordinate, in pixels. The minor
// coordinate steps when err >= 0, so an exact tie goes towards the end point.
template <typename Plot>
inline void RasterLine(int x0, int y0, int x1, int y1, int width, Plot&& plot) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  const int ax = dx < 0 ? -dx : dx;
  const int ay = dy < 0 ? -dy : dy;
  const int rowStep = sy * width;

  if (ay == 0) {
    int index = y0 * width + x0;
    for (int x = x0; x != x1 + sx; x += sx, index += sx) plot(index);
    return;
  }
  if (ax == 0) {
    int index = y0 * width + x0;
    for (int y = y0; y != y1 + sy; y += sy, index += rowStep) plot(index);
    return;
  }
  if (ax < ay) {
    int err = -ay;
    int x = x0;
    int row = y0 * width;
    for (int y = y0; y != y1 + sy; y += sy, row += rowStep) {
      err += 2 * ax;
      plot(row + x);
      if (err >= 0) {
        x += sx;
        err -= 2 * ay;
      }
    }
    return;
  }
  int err = -ax;
  int y = y0;
  for (int x = x0; x != x1 + sx; x += sx) {
    err += 2 * ay;
    plot(y * width + x);
    if (err >= 0) {
      y += sy;
      err -= 2 * ax;
    }
  }
}
