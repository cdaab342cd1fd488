// Records the Ovalith window on DISPLAY as binary PPM frames taken at a steady interval, from
// the first grab that shows part of the finished trace to the first that shows all of it, so
// the last frame is exactly the finished picture. Usage: ovalith_record_trace OUT_DIR INTERVAL_MS
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/trace.h"
#include "support/wait.h"
#include "support/xserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint32_t kBlack = 0xFF000000u;

// A window destroyed between finding and reading it must not end this process in Xlib's
// default handler; the failed read reports it instead.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

Window FindViewableOvalith(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[i], &title) != 0 && title != nullptr &&
        std::string(title) == "Ovalith" &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
    if (title != nullptr) XFree(title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Black everywhere but some of the finished picture's white pixels: a window that has only just
// been mapped can show anything until the program's first present.
bool IsPartOf(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& finished) {
  if (shown.size() != finished.size()) return false;
  for (size_t i = 0; i < shown.size(); ++i) {
    const bool traced = shown[i] == kWhite && finished[i] == kWhite;
    if (!traced && shown[i] != kBlack) return false;
  }
  return true;
}

bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const uint32_t pixel : pixels) {
    rgb.push_back(static_cast<unsigned char>(pixel >> 16));
    rgb.push_back(static_cast<unsigned char>(pixel >> 8));
    rgb.push_back(static_cast<unsigned char>(pixel));
  }
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
  return std::fclose(file) == 0 && written;
}

int Fail(const char* message) {
  std::fprintf(stderr, "ovalith_record_trace: %s\n", message);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) return Fail("usage: ovalith_record_trace OUT_DIR INTERVAL_MS");
  const std::string outDir = argv[1];
  const milliseconds interval(std::strtol(argv[2], nullptr, 10));
  if (interval.count() <= 0) return Fail("INTERVAL_MS must be a positive number");

  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open DISPLAY");

  const std::vector<uint32_t> finished = TracePicture();
  Window window = 0;
  std::vector<uint32_t> shown;
  // The window is looked up at every try until it shows some of the trace: SDL may replace the
  // first window it shows with another, and only the one drawn in lasts.
  const bool found = PollUntilOrNoProgressFor(kStillCeiling, [&] {
    window = FindViewableOvalith(display);
    if (window == 0) return false;
    shown = GrabWindow(display, window, kScreenWidth, kScreenHeight);
    return IsPartOf(shown, finished);
  });
  if (!found) return Fail("no Ovalith window showing its trace");

  int frames = 0;
  auto next = Clock::now();
  // A slow machine only takes longer: the recording gives up only once the window has shown
  // nothing new for the suite's ceiling.
  auto changedAt = Clock::now();
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04d.ppm", frames);
    if (!WritePpm(outDir + name, shown)) return Fail("cannot write a frame");
    ++frames;
    if (shown == finished) break;
    next += interval;
    std::this_thread::sleep_until(next);
    std::vector<uint32_t> before = std::move(shown);
    shown = GrabWindow(display, window, kScreenWidth, kScreenHeight);
    if (shown != before) {
      changedAt = Clock::now();
    } else if (Clock::now() - changedAt > kStillCeiling) {
      return Fail("the window stopped short of the finished picture");
    }
    if (!IsPartOf(shown, finished)) return Fail("the window showed pixels outside the trace");
  }
  XCloseDisplay(display);
  std::printf("%d frames, %lld ms apart\n", frames, static_cast<long long>(interval.count()));
  return 0;
}
