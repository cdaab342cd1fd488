/*
 * Parses the trace data once into one list of pixel indices per segment, then replays those lists
 * in white over a black picture, either to build the picture after a given number of segments or
 * to find which number a given picture matches.
 */
#include "support/trace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Lines "k x,y x,y ..."; lines starting with '#' are comments. A file that does not hold
// segments 1 to 360 in order ends the test run at once: no picture can be judged without it.
std::vector<std::vector<int>> ReadSegments() {
  std::ifstream file(OVALITH_TRACE_DATA);
  std::vector<std::vector<int>> segments;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int k = 0;
    fields >> k;
    // Segment k is stored at index k - 1, so a gap or repeat before segment 360 stops the reading
    // short and fails the count below.
    if (k != static_cast<int>(segments.size()) + 1) break;
    std::vector<int>& pixels = segments.emplace_back();
    int x = 0;
    int y = 0;
    char comma = 0;
    while (fields >> x >> comma >> y) pixels.push_back((y * kScreenWidth) + x);
  }
  if (segments.size() != kTraceSegments) {
    std::fprintf(stderr, "%s does not hold the trace's %d segments\n", OVALITH_TRACE_DATA,
                 kTraceSegments);
    std::abort();
  }
  return segments;
}

}  // namespace

const std::vector<int>& TraceSegment(int k) {
  static const std::vector<std::vector<int>> segments = ReadSegments();
  // For k = 0 the index wraps to a huge value, which at() rejects by throwing.
  return segments.at(static_cast<size_t>(k - 1));
}

std::vector<uint32_t> TracePicture(int segments) {
  std::vector<uint32_t> picture(size_t{kScreenWidth} * kScreenHeight, kOpaqueBlack);
  for (int k = 1; k <= segments; ++k) {
    for (int index : TraceSegment(k)) picture[static_cast<size_t>(index)] = kWhite;
  }
  return picture;
}

int TraceSegmentsShown(const std::vector<uint32_t>& picture) {
  std::vector<uint32_t> candidate = TracePicture(0);
  if (picture.size() != candidate.size()) return -1;
  for (int k = 0; k <= kTraceSegments; ++k) {
    if (k > 0) {
      // Adds just segment k, so the candidate equals TracePicture(k) without a redraw.
      for (int index : TraceSegment(k)) candidate[static_cast<size_t>(index)] = kWhite;
    }
    if (picture == candidate) return k;
  }
  return -1;
}
