/*
 * Turns images into vectors of opaque 32-bit pixels and puts the difference between two such
 * vectors into words. DecodeImage runs convert to its end, then feeds the output it collected to
 * ReadPpm, one call per frame, until a call returns false. One frame object serves all the calls,
 * so each picture is copied into the list before the next overwrites it.
 */
#include "support/picture.h"

#include <cstdio>
#include <sstream>

#include "support/child.h"
#include "support/tool.h"

std::string DescribeDifference(const std::vector<uint32_t>& actual,
                               const std::vector<uint32_t>& expected, int width) {
  if (actual.size() != expected.size()) {
    return "got " + std::to_string(actual.size()) + " pixels, want " +
           std::to_string(expected.size());
  }
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return "";
  char text[160];
  // The index is turned back into column and row: at width 640, index 1283 is reported as (3, 2).
  std::snprintf(text, sizeof text,
                "%zu pixels differ, the first at (%zu, %zu): got 0x%08X, want 0x%08X", differing,
                first % static_cast<size_t>(width), first / static_cast<size_t>(width),
                actual[first], expected[first]);
  return text;
}

bool ReadPpm(std::istream& in, CPicture& picture) {
  std::string magic;
  int maximum = 0;
  in >> magic >> picture.width >> picture.height >> maximum;
  // get() comes last, so it takes the single whitespace byte after a good header; pixel data
  // starts right behind it and may itself hold bytes that look like whitespace.
  if (!in || magic != "P6" || maximum != 255 || picture.width < 0 || picture.height < 0 ||
      in.get() == EOF) {
    return false;
  }
  std::string rgb(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3,
                  '\0');
  if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) return false;
  picture.pixels.resize(rgb.size() / 3);
  const auto* bytes = reinterpret_cast<const unsigned char*>(rgb.data());
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = OpaqueRgb(bytes[i * 3], bytes[(i * 3) + 1], bytes[(i * 3) + 2]);
  }
  return true;
}

std::vector<CPicture> DecodeImage(const std::string& file) {
  CChild convert;
  if (!RunToEnd(convert, {FindExecutable("convert"), file, "-coalesce", "-depth", "8", "ppm:-"},
                CleanEnvironment({}))) {
    return {};
  }
  std::istringstream in(convert.output);
  std::vector<CPicture> frames;
  CPicture frame;
  while (ReadPpm(in, frame)) frames.push_back(frame);
  if (in.peek() != EOF) return {};
  return frames;
}
