#include "gfx/screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/sdl.h"
#include "support/program_log.h"
#include "support/sdl_interposer.h"
#include "support/temp_dir.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;

TEST(ScreenIndex, RowByRowWithNoGap) {
  CScreen layout;
  layout.width = kWidth;
  layout.height = kHeight;
  const struct {
    int x, y, index;
  } cases[] = {{0, 0, 0}, {639, 0, 639}, {0, 1, 640}, {1, 1, 641}, {639, 479, 307199}};
  for (const auto& c : cases) {
    EXPECT_EQ(layout.Index(c.x, c.y), c.index) << "(" << c.x << ", " << c.y << ")";
  }
}

// The global screen on SDL2's dummy video driver with its software renderer, whose render
// target can be read back exactly.
class HeadlessScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    screen.Init("Ovalith", kWidth, kHeight);
  }
  void TearDown() override { screen.Close(); }

  static std::vector<uint32_t> ReadTarget() {
    std::vector<uint32_t> target(kPixels);
    EXPECT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                   target.data(), kWidth * 4),
              0)
        << SDL_GetError();
    return target;
  }
  static std::vector<uint32_t> Buffer() {
    std::vector<uint32_t> words;
    words.reserve(kPixels);
    for (int i = 0; i < kPixels; ++i) words.push_back(screen.pixels[i].value);
    return words;
  }
};

TEST_F(HeadlessScreen, NewBufferIsTransparentBlackUntilCleared) {
  screen.CreateBuffer();
  EXPECT_EQ(Buffer(), std::vector<uint32_t>(kPixels, 0x00000000u));

  screen.Clear(CColor(0, 0, 0, 255));
  EXPECT_EQ(Buffer(), std::vector<uint32_t>(kPixels, 0xFF000000u));
}

// In buffer mode Clear only writes memory, with no call into SDL2: the render target keeps what
// it had.
TEST_F(HeadlessScreen, BufferClearLeavesTheTargetAlone) {
  screen.Clear(CColor(0x10, 0x20, 0x30, 255));
  screen.CreateBuffer();
  const CTempDir dir;
  setenv(kCallsVariable, dir.File("calls").c_str(), 1);
  screen.Clear(CColor(0xA0, 0xB0, 0xC0, 0x40));
  unsetenv(kCallsVariable);
  EXPECT_EQ(ReadLines(dir.File("calls")), std::vector<std::string>{});
  EXPECT_EQ(Buffer(), std::vector<uint32_t>(kPixels, 0x40A0B0C0u));
  EXPECT_EQ(ReadTarget(), std::vector<uint32_t>(kPixels, 0xFF102030u));
}

TEST_F(HeadlessScreen, DirectClearFillsTheTargetWithTheColor) {
  screen.Clear(CColor(0x12, 0x34, 0x56, 255));
  EXPECT_EQ(ReadTarget(), std::vector<uint32_t>(kPixels, 0xFF123456u));
  EXPECT_EQ(screen.pixels, nullptr);
}

// Distinct corners and one odd pixel show a wrong pitch, a flipped row order or swapped channels.
TEST_F(HeadlessScreen, PresentShowsExactlyTheBuffer) {
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));
  const struct {
    int x, y;
    uint32_t color;
  } marks[] = {
      {0, 0, 0xFFFF0000u},     {639, 0, 0xFF00FF00u}, {0, 479, 0xFF0000FFu},
      {639, 479, 0xFFFFFF00u}, {3, 1, 0xFF123456u},
  };
  std::vector<uint32_t> expected(kPixels, 0xFF000000u);
  for (const auto& m : marks) {
    screen.SetPixel(m.x, m.y, CColor(m.color));
    expected[(m.y * kWidth) + m.x] = m.color;
    EXPECT_EQ(screen.GetPixel(m.x, m.y).value, m.color);
  }
  screen.Present();
  const std::vector<uint32_t> shown = ReadTarget();
  for (const auto& m : marks) {
    EXPECT_EQ(shown[(m.y * kWidth) + m.x], m.color) << "(" << m.x << ", " << m.y << ")";
  }
  EXPECT_EQ(shown, expected);
}

// A pixel keeps its alpha as given, translucent or clear, in the buffer's word.
TEST_F(HeadlessScreen, SetPixelStoresTheWholeWord) {
  screen.CreateBuffer();
  for (const uint32_t color : {0x40123456u, 0x00FFFFFFu, 0xFF000001u}) {
    screen.SetPixel(5, 7, CColor(color));
    EXPECT_EQ(screen.GetPixel(5, 7).value, color);
    EXPECT_EQ(screen.pixels[(7 * kWidth) + 5].value, color);
  }
}

// Every present uploads the whole buffer, so a pixel changed between frames shows at the next.
TEST_F(HeadlessScreen, EachPresentUploadsTheCurrentBuffer) {
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));
  screen.Present();
  screen.SetPixel(320, 240, CColor(255, 255, 255, 255));
  screen.Present();
  std::vector<uint32_t> expected(kPixels, 0xFF000000u);
  expected[(240 * kWidth) + 320] = 0xFFFFFFFFu;
  EXPECT_EQ(ReadTarget(), expected);
}

// Without a buffer the screen draws straight on the renderer: Clear hands it the colour's four
// channels and clears, Present only presents, and Close has no texture to destroy.
TEST(DirectScreen, CallsTheRendererAlone) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  const CTempDir dir;
  screen.Init("Ovalith", kWidth, kHeight);
  setenv(kCallsVariable, dir.File("calls").c_str(), 1);
  screen.Clear(CColor(0x12, 0x34, 0x56, 0x78));
  screen.Present();
  screen.Close();
  unsetenv(kCallsVariable);
  EXPECT_EQ(ReadLines(dir.File("calls")),
            (std::vector<std::string>{
                "SDL_SetRenderDrawColor(renderer1, 0x12, 0x34, 0x56, 0x78)",
                "SDL_RenderClear(renderer1)",
                "SDL_RenderPresent(renderer1)",
                "SDL_DestroyRenderer(renderer1)",
                "SDL_DestroyWindow(window1)",
                "SDL_Quit()",
            }));
}

}  // namespace
