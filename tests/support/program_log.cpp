#include "support/program_log.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <thread>

long PresentsSoFar(const std::string& file) {
  std::ifstream in(file);
  long presents = 0;
  in >> presents;
  return presents;
}

bool AwaitPresents(CChild& program, const std::string& file, long frames) {
  long presents = -1;
  long long ticks = -1;
  auto deadline = std::chrono::steady_clock::now();
  while (true) {
    const long now = PresentsSoFar(file);
    if (now >= frames) return true;
    if (!program.Running()) return false;
    const long long used = now > 0 ? ticks : program.ProcessorTicks();
    if (now > presents || used > ticks) {
      presents = now;
      ticks = used;
      deadline = std::chrono::steady_clock::now() + milliseconds(120000);
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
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
