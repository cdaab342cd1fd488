#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// How the call log names what an upload held: FNV-1a over the bytes of `height` rows of `width`
// ARGB8888 words, `pitch` bytes apart, in memory order, and how many of the words are opaque
// black and white, so that a picture is told apart by its alpha as well as its colours. Written
// by the SDL2 interposer from the program's buffer and by the tests from the trace's pictures.
inline std::string UploadDigest(const void* pixels, int width, int height, size_t pitch) {
  uint64_t hash = 0xcbf29ce484222325u;
  size_t black = 0;
  size_t white = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = static_cast<const unsigned char*>(pixels) + (static_cast<size_t>(y) * pitch);
    for (size_t at = 0; at < static_cast<size_t>(width) * 4; at += 4) {
      uint32_t word = 0;
      std::memcpy(&word, row + at, 4);
      black += word == 0xFF000000u ? 1 : 0;
      white += word == 0xFFFFFFFFu ? 1 : 0;
      for (size_t b = 0; b < 4; ++b) hash = (hash ^ row[at + b]) * 0x100000001b3u;
    }
  }
  char text[96];
  std::snprintf(text, sizeof text, "fnv1a %016" PRIx64 ", %zu black, %zu white", hash, black,
                white);
  return text;
}
