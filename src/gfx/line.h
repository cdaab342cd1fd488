#pragma once

#include "gfx/color.h"

// Sets the pixels of the line from (x0, y0) to (x1, y1) in the global screen's buffer. Both end
// points must lie inside the buffer: there is no clipping. Visible at the next Present.
void DrawLine(int x0, int y0, int x1, int y1, CColor color);
