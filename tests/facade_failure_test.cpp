#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "platform/sdl.h"
#include "support/child.h"

namespace {

SDL_Renderer* HeadlessRenderer() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  sdl.Init(SDL_INIT_VIDEO);
  SDL_Window* window = sdl.CreateWindow("Ovalith", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
  return sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

SDL_Texture* HeadlessTexture(SDL_Renderer* renderer) {
  return sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 48);
}

struct FailureCase {
  const char* label;
  std::function<void()> provoke;  // makes the checked SDL2 call fail for real
  const char* line;
};

// Each checked call, made to fail by SDL2 itself, in a child process so that its exit shows:
// exactly one line on stdout naming the call and quoting SDL2's error, then status 1.
TEST(FacadeFailure, PrintsOneLineAndExitsWithOne) {
  const FailureCase cases[] = {
      {"Init",
       [] {
         setenv("SDL_VIDEODRIVER", "bogus", 1);
         sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
       },
       "Error in CSDL::Init : bogus not available\n"},
      {"CreateWindow",
       [] {
         setenv("SDL_VIDEODRIVER", "dummy", 1);
         sdl.Init(SDL_INIT_VIDEO);
         sdl.CreateWindow("Ovalith", 0, 0, 20000, 48, SDL_WINDOW_SHOWN);
       },
       "Error in CSDL::CreateWindow : Window is too large.\n"},
      {"CreateRenderer",
       [] {
         setenv("SDL_VIDEODRIVER", "dummy", 1);
         unsetenv("SDL_RENDER_DRIVER");
         sdl.Init(SDL_INIT_VIDEO);
         SDL_Window* window = sdl.CreateWindow("Ovalith", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
         sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
       },
       "Error in CSDL::CreateRenderer : Couldn't find matching render driver\n"},
      {"SetRenderDrawColor", [] { sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4); },
       "Error in CSDL::SetRenderDrawColor : Parameter 'renderer' is invalid\n"},
      {"RenderClear", [] { sdl.RenderClear(nullptr); },
       "Error in CSDL::RenderClear : Parameter 'renderer' is invalid\n"},
      {"CreateTexture",
       [] {
         sdl.CreateTexture(HeadlessRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                           0, 48);
       },
       "Error in CSDL::CreateTexture : Texture dimensions can't be 0\n"},
      {"UpdateTexture",
       [] {
         static uint32_t pixels[64 * 48];
         sdl.UpdateTexture(HeadlessTexture(HeadlessRenderer()), nullptr, pixels, 0);
       },
       "Error in CSDL::UpdateTexture : Parameter 'pitch' is invalid\n"},
      {"RenderCopy", [] { sdl.RenderCopy(HeadlessRenderer(), nullptr, nullptr, nullptr); },
       "Error in CSDL::RenderCopy : Parameter 'texture' is invalid\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    CChild child;
    ASSERT_TRUE(child.Fork(c.provoke));
    ASSERT_TRUE(child.Wait(milliseconds(10000))) << "no exit";
    EXPECT_EQ(DescribeStatus(child.status), "exit 1");
    EXPECT_EQ(child.output, c.line);
  }
}

// The same calls, when SDL2 accepts them, return to the caller: the child runs on to its end.
TEST(FacadeFailure, SucceedingCallsReturn) {
  CChild child;
  ASSERT_TRUE(child.Fork([] {
    SDL_Renderer* renderer = HeadlessRenderer();
    SDL_Texture* texture = HeadlessTexture(renderer);
    static uint32_t pixels[64 * 48];
    sdl.SetRenderDrawColor(renderer, 1, 2, 3, 4);
    sdl.RenderClear(renderer);
    sdl.UpdateTexture(texture, nullptr, pixels, 64 * 4);
    sdl.RenderCopy(renderer, texture, nullptr, nullptr);
  }));
  ASSERT_TRUE(child.Wait(milliseconds(10000))) << "no exit";
  EXPECT_EQ(DescribeStatus(child.status), "exit " + std::to_string(CChild::kBodyReturned));
  EXPECT_EQ(child.output, "");
}

}  // namespace
