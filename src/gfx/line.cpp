#include "gfx/line.h"

#include "gfx/raster_line.h"
#include "gfx/screen.h"

void DrawLine(int x0, int y0, int x1, int y1, CColor colour) {
  CColor* const pixels = screen.pixels;
  RasterLine(x0, y0, x1, y1, screen.width,
             [pixels, colour](std::ptrdiff_t index) { pixels[index] = colour; });
}
