#pragma once

#include <cstdint>
#include <vector>

// The program's picture: 640 x 480, the ellipse traced in 360 segments.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kTraceSegments = 360;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The pixels that segment k (1 to 360) plots, in order, as element indices (y * 640 + x), read
// from the committed data in tests/data/trace.txt, never computed by the program's own code.
const std::vector<int>& TraceSegment(int k);

// The picture after the first `segments` segments, as 0xAARRGGBB words row by row: white where
// the trace has been, opaque black elsewhere.
std::vector<uint32_t> TracePicture(int segments = kTraceSegments);

// The k for which `picture` is exactly TracePicture(k), or -1 if it is none of them.
int TraceSegmentsShown(const std::vector<uint32_t>& picture);
