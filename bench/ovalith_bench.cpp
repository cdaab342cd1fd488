// The program's drawing against SDL2's own software line drawing on the same lines, the clear
// against a plain fill, and one headless present: the cost a frame is measured against.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/ellipse.h"
#include "app/system.h"
#include "gfx/line.h"
#include "gfx/screen.h"
#include "platform/sdl.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;

struct Line {
  int x0, y0, x1, y1;
};

// One line per degree, each starting where the one before it ended: the same 360 segments that
// main draws, with its centre and radii.
std::vector<Line> EllipseLines() {
  std::vector<Line> lines;
  CPoint previous = EllipseVertex(0, 320, 240, 200, 100);
  for (int k = 1; k <= 360; ++k) {
    const CPoint current = EllipseVertex(k, 320, 240, 200, 100);
    lines.push_back({previous.x, previous.y, current.x, current.y});
    previous = current;
  }
  return lines;
}

std::vector<Line> RandomLines() {
  // The fixed seed repeats the same lines at each call, so both line benchmarks draw equal input.
  std::mt19937 random(42);
  // Both bounds are inclusive, so stopping at 639 and 479 keeps the end points inside the buffer,
  // as DrawLine needs.
  std::uniform_int_distribution<int> x(0, kWidth - 1);
  std::uniform_int_distribution<int> y(0, kHeight - 1);
  std::vector<Line> lines(10000);
  for (Line& line : lines) line = {x(random), y(random), x(random), y(random)};
  return lines;
}

// Pixels that a set of lines plots: max(|dx|, |dy|) + 1 each, none for a zero-length line.
int64_t PixelCount(const std::vector<Line>& lines) {
  int64_t pixels = 0;
  for (const Line& l : lines) {
    // From (0, 0) to (3, 1) the extent is 3, so 4 pixels count, matching RasterLine's steps n = 0
    // to 3.
    const int extent = std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0));
    if (extent > 0) pixels += extent + 1;
  }
  return pixels;
}

void BM_DrawLine(benchmark::State& state, const std::vector<Line>& lines) {
  std::vector<CColor> buffer(kPixels);
  // DrawLine finds its target through the global screen, so pointing that at a local buffer is
  // enough, with no window or renderer.
  screen.width = kWidth;
  screen.height = kHeight;
  screen.pixels = buffer.data();
  const CColor white(255, 255, 255, 255);
  for (auto _ : state) {
    for (const Line& l : lines) DrawLine(l.x0, l.y0, l.x1, l.y1, white);
    benchmark::ClobberMemory();
  }
  // The vector owns this memory. Left set, the pointer would dangle, and the Close in BM_Poll,
  // which creates no buffer of its own, would pass it to delete[].
  screen.pixels = nullptr;
  state.SetItemsProcessed(state.iterations() * PixelCount(lines));
}

void BM_SDLRenderDrawLine(benchmark::State& state, const std::vector<Line>& lines) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (surface == nullptr || renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  for (auto _ : state) {
    for (const Line& l : lines) SDL_RenderDrawLine(renderer, l.x0, l.y0, l.x1, l.y1);
    // SDL2 may queue draw calls, so the flush inside the loop puts their rasterising into the
    // measured time.
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
  }
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  state.SetItemsProcessed(state.iterations() * PixelCount(lines));
}

void BM_Clear(benchmark::State& state) {
  std::vector<CColor> buffer(kPixels);
  screen.width = kWidth;
  screen.height = kHeight;
  screen.pixels = buffer.data();
  for (auto _ : state) {
    screen.Clear(CColor(0, 0, 0, 255));
    benchmark::ClobberMemory();
  }
  screen.pixels = nullptr;
  state.SetBytesProcessed(state.iterations() * kPixels * 4);
}

void BM_Fill(benchmark::State& state) {
  std::vector<uint32_t> words(kPixels);
  uint32_t* const data = words.data();
  for (auto _ : state) {
    // This is the word CColor(0, 0, 0, 255) packs to, so BM_Clear and this loop write the same
    // 1,228,800 bytes an iteration.
    for (int i = 0; i < kPixels; ++i) data[i] = 0xFF000000u;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 4);
}

void BM_Present(benchmark::State& state) {
  // The final 0 keeps a driver already named in the environment. Both variables must be set before
  // Init, where SDL2 picks its drivers.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  screen.Init("Ovalith", kWidth, kHeight);
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));
  for (auto _ : state) screen.Present();
  screen.Close();
}

// The wait loop's event read on an empty queue.
void BM_Poll(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  // No CreateBuffer follows: reading events needs no pixels, and Close skips the buffer and
  // texture while pixels is null.
  screen.Init("Ovalith", kWidth, kHeight);
  CSystem system;
  for (auto _ : state) system.Poll();
  screen.Close();
}

}  // namespace

// The line sets are built outside the timed loop, so their cost is not measured.
BENCHMARK_CAPTURE(BM_DrawLine, ellipse, EllipseLines());
BENCHMARK_CAPTURE(BM_DrawLine, random, RandomLines());
BENCHMARK_CAPTURE(BM_SDLRenderDrawLine, ellipse, EllipseLines());
BENCHMARK_CAPTURE(BM_SDLRenderDrawLine, random, RandomLines());
BENCHMARK(BM_Clear);
BENCHMARK(BM_Fill);
BENCHMARK(BM_Present);
BENCHMARK(BM_Poll);

BENCHMARK_MAIN();
