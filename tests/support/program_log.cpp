#include "support/program_log.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>

long PresentsSoFar(const std::string& file) {
  std::ifstream in(file);
  long presents = 0;
  in >> presents;
  return presents;
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// FNV-1a over each word's bytes in memory order, least significant first, as a little-endian
// machine holds an ARGB8888 buffer.
std::string UploadDigest(const std::vector<uint32_t>& picture) {
  uint64_t hash = 0xcbf29ce484222325u;
  size_t black = 0;
  size_t white = 0;
  for (const uint32_t word : picture) {
    black += word == 0xFF000000u ? 1 : 0;
    white += word == 0xFFFFFFFFu ? 1 : 0;
    for (int shift = 0; shift < 32; shift += 8) {
      hash = (hash ^ ((word >> shift) & 0xFFu)) * 0x100000001b3u;
    }
  }
  char text[96];
  std::snprintf(text, sizeof text, "fnv1a %016" PRIx64 ", %zu black, %zu white", hash, black,
                white);
  return text;
}
