#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// A picture as the program's buffer holds it: 0xFFRRGGBB words, row by row.
struct CPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The buffer's word for a grabbed pixel of 8-bit red, green and blue: opaque, as every window
// system shows it.
constexpr uint32_t OpaqueRgb(uint32_t red, uint32_t green, uint32_t blue) {
  return 0xFF000000u | ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) | (blue & 0xFFu);
}

// Reads one binary PPM (P6, 8 bits a channel), as grim, ImageMagick and the browser driver
// write them, from `in` into `picture`; false at the end of the stream or on anything else.
bool ReadPpm(std::istream& in, CPicture& picture);

// Every frame of the image `file` (a path, or ImageMagick's "png:path"), each whole as a viewer
// shows it (an optimised GIF stores only what changed): ImageMagick writes them as binary PPMs,
// which ReadPpm reads, so that one decoder reads every picture. Empty where ImageMagick failed.
std::vector<CPicture> DecodeImage(const std::string& file);

// Empty when the two pictures (row by row, `width` wide) are the same; otherwise how many pixels
// differ and the first of them, which reads better in a failure than two dumps of 307,200 words.
std::string DescribeDifference(const std::vector<uint32_t>& actual,
                               const std::vector<uint32_t>& expected, int width);
