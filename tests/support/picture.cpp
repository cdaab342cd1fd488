#include "support/picture.h"

#include <cstdio>
#include <thread>

#include "support/trace.h"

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
  std::snprintf(text, sizeof text,
                "%zu pixels differ, the first at (%zu, %zu): got 0x%08X, want 0x%08X", differing,
                first % static_cast<size_t>(width), first / static_cast<size_t>(width),
                actual[first], expected[first]);
  return text;
}

std::string AwaitFinishedTrace(const std::function<std::vector<uint32_t>()>& grab,
                               const std::function<bool()>& running,
                               std::chrono::milliseconds timeout) {
  const std::vector<uint32_t> finished = TracePicture();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<uint32_t> shown;
  do {
    shown = grab();
    if (shown == finished) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline && running());
  return DescribeDifference(shown, finished, kScreenWidth);
}
