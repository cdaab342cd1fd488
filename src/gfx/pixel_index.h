#pragma once

// The element of pixel (x, y) in a buffer `width` pixels wide, row by row from the top with no
// gap between rows: the screen's layout, which the rasteriser walks.
constexpr int PixelIndex(int x, int y, int width) { return x + (y * width); }
