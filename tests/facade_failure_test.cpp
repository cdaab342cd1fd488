#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/sdl.h"
#include "support/child.h"
#include "support/program_watch.h"
#include "support/sdl_interposer.h"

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
  std::function<void()> call;
  std::string line;
};

// Runs `body` in a child process, so that its exit shows; the child runs on to kBodyReturned
// if the body returns.
void ExpectExit(const std::function<void()>& body, const std::string& status,
                const std::string& output) {
  CChild child;
  ASSERT_TRUE(child.Fork(body));
  CProgramWatch watch(child);
  ASSERT_TRUE(watch.AwaitEnd()) << "no exit: " << watch.Seen();
  EXPECT_EQ(child.Outcome(), status);
  EXPECT_EQ(child.output, output);
}

// Written by a function registered to run at exit, which the program's normal exit still runs.
void SayExitHandlersRan() { std::printf("exit handlers ran\n"); }

// Every checked call, made to fail with a known error text at its first call: exactly one line
// on stdout naming the call and quoting SDL2's error, then the normal exit with status 1, which
// runs what was registered with atexit. A call that reports failure by its status fails on any
// status but 0, SDL2's -1 as much as 1. The failure comes before SDL2 sees the arguments, so
// none are needed.
TEST(FacadeFailure, EachCheckedCallPrintsOneLineAndExitsWithOne) {
  const FailureCase cases[] = {
      {"Init", [] { sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO); }, InjectedFailureLine("Init")},
      {"CreateWindow", [] { sdl.CreateWindow("Ovalith", 0, 0, 64, 48, SDL_WINDOW_SHOWN); },
       InjectedFailureLine("CreateWindow")},
      {"CreateRenderer", [] { sdl.CreateRenderer(nullptr, -1, SDL_RENDERER_ACCELERATED); },
       InjectedFailureLine("CreateRenderer")},
      {"SetRenderDrawColor", [] { sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4); },
       InjectedFailureLine("SetRenderDrawColor")},
      {"RenderClear", [] { sdl.RenderClear(nullptr); }, InjectedFailureLine("RenderClear")},
      {"CreateTexture",
       [] {
         sdl.CreateTexture(nullptr, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 48);
       },
       InjectedFailureLine("CreateTexture")},
      {"UpdateTexture", [] { sdl.UpdateTexture(nullptr, nullptr, nullptr, 256); },
       InjectedFailureLine("UpdateTexture")},
      {"RenderCopy", [] { sdl.RenderCopy(nullptr, nullptr, nullptr, nullptr); },
       InjectedFailureLine("RenderCopy")},
  };
  for (const FailureCase& c : cases) {
    const bool handle = std::string(c.label).rfind("Create", 0) == 0;
    for (const char* status : {"", "=1"}) {
      if (handle && *status != '\0') continue;
      SCOPED_TRACE(std::string(c.label) + status);
      ExpectExit(
          [&c, status] {
            std::atexit(SayExitHandlersRan);
            setenv(kFailVariable, (std::string("SDL_") + c.label + "@1" + status).c_str(), 1);
            c.call();
          },
          "exit 1", c.line + "exit handlers ran\n");
    }
  }
}

// Failures that SDL2 itself reports in the same words on every version it comes in.
TEST(FacadeFailure, RealFailuresOfSdlItselfEndTheProcessTheSameWay) {
  const FailureCase cases[] = {
      {"Init",
       [] {
         setenv("SDL_VIDEODRIVER", "bogus", 1);
         sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
       },
       "Error in CSDL::Init : bogus not available\n"},
      {"SetRenderDrawColor", [] { sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4); },
       "Error in CSDL::SetRenderDrawColor : Parameter 'renderer' is invalid\n"},
      {"RenderClear", [] { sdl.RenderClear(nullptr); },
       "Error in CSDL::RenderClear : Parameter 'renderer' is invalid\n"},
      {"RenderCopy", [] { sdl.RenderCopy(HeadlessRenderer(), nullptr, nullptr, nullptr); },
       "Error in CSDL::RenderCopy : Parameter 'texture' is invalid\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectExit(c.call, "exit 1", c.line);
  }
}

// The same calls, when SDL2 accepts them, return to the caller: the child runs on to its end.
TEST(FacadeFailure, SucceedingCallsReturn) {
  ExpectExit(
      [] {
        SDL_Renderer* renderer = HeadlessRenderer();
        SDL_Texture* texture = HeadlessTexture(renderer);
        static uint32_t pixels[64 * 48];
        sdl.SetRenderDrawColor(renderer, 1, 2, 3, 4);
        sdl.RenderClear(renderer);
        sdl.UpdateTexture(texture, nullptr, pixels, 64 * 4);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
      },
      "exit " + std::to_string(CChild::kBodyReturned), "");
}

}  // namespace
