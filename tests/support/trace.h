#pragma once

#include <cstdint>
#include <vector>

#include "app/ellipse.h"

// The program's ellipse: 640 x 480, centre (320, 240), radii 200 and 100, vertex k at k degrees.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kTraceSegments = 360;

CPoint TraceVertex(int k);

// The element indices that segment k (vertex k - 1 to vertex k) plots, in order; `reversed`
// draws it from vertex k to vertex k - 1 instead.
std::vector<int> TraceSegmentPixels(int k, bool reversed = false);

// The picture after the first `segments` segments, as 0xAARRGGBB words row by row: white where
// the trace has been, opaque black elsewhere.
std::vector<uint32_t> TracePicture(int segments = kTraceSegments);
