/*
 * Draws by storing the colour at each element index that RasterLine hands back.
 */
#include "gfx/line.h"

#include "gfx/raster_line.h"
#include "gfx/screen.h"

void DrawLine(int x0, int y0, int x1, int y1, CColor color) {
  CColor* const pixels = screen.pixels;
  RasterLine(x0, y0, x1, y1, screen.width,
             [pixels, color](std::ptrdiff_t index) { pixels[index] = color; });
}
