#include "app/system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/sdl.h"
#include "support/sdl_interposer.h"

namespace {

TEST(CountsToMs, RoundsTheCountToSinglePrecisionBeforeScaling) {
  const struct {
    const char* name;
    uint64_t counts, frequency;
    float ms;
  } cases[] = {
      {"no time", 0, 1000000000, 0.0f},
      {"one second of a representable frequency", 1000000000, 1000000000, 1000.0f},
      {"one second of a 24-bit microsecond counter", 1000000, 1000000, 1000.0f},
      {"one second of an unrepresentable frequency", 16777217, 16777217, 0x1.f3fffep+9f},
      {"2^24 + 1 counts keep 24 bits", 16777217, 1000, 16777216.0f},
      {"2^24 + 1 nanoseconds", 16777217, 1000000000, 16.777216f},
      {"a third of a millisecond", 1, 3, 0x1.4d5556p+8f},
      {"the product with 1000 is not rounded to single precision", 123456789, 1000000000,
       0x1.edd3c2p+6f},
      {"a quotient on a rounding tie: multiplied, then divided", 1310723, 5, 262144608.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountsToMs(c.counts, c.frequency), c.ms) << c.name;
  }
}

// Whatever the machine's speed, the stopwatch reads between what the counter itself shows over
// the same span, measured from outside: from counter value 0 before any StartTimer, and from
// StartTimer after it.
TEST(ElapsedMs, ReadsTheCounterSinceStartTimer) {
  ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError();
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  CSystem system;
  const uint64_t beforeFirstRead = SDL_GetPerformanceCounter();
  const float sinceZero = system.ElapsedMs();
  const uint64_t afterFirstRead = SDL_GetPerformanceCounter();
  EXPECT_GE(sinceZero, CountsToMs(beforeFirstRead, frequency));
  EXPECT_LE(sinceZero, CountsToMs(afterFirstRead, frequency));

  const uint64_t beforeStart = SDL_GetPerformanceCounter();
  system.StartTimer();
  const uint64_t afterStart = SDL_GetPerformanceCounter();
  system.Delay(30);
  const uint64_t beforeRead = SDL_GetPerformanceCounter();
  const float elapsed = system.ElapsedMs();
  const uint64_t afterRead = SDL_GetPerformanceCounter();
  EXPECT_GE(elapsed, CountsToMs(beforeRead - afterStart, frequency));
  EXPECT_LE(elapsed, CountsToMs(afterRead - beforeStart, frequency));
  EXPECT_GE(elapsed, 29.0f) << "the 30 ms pause did not pass";
  SDL_Quit();
}

// The stopwatch's arithmetic on exact counter readings, handed to it by the interposer: the
// difference from StartTimer's reading, in unsigned 64-bit arithmetic, rounded to single precision
// before it is scaled, and from counter value 0 before any StartTimer.
TEST(ElapsedMs, IsTheCounterDifferenceSinceStartTimerInMilliseconds) {
  const struct {
    const char* name;
    const char* start;  // the counter at StartTimer; null: no StartTimer
    const char* now;
    const char* frequency;
    float ms;
  } cases[] = {
      {"no StartTimer: from counter value 0", nullptr, "16777219", "7", 0x1.1db6ep+31f},
      {"no time since StartTimer", "5000000000000", "5000000000000", "1000000000", 0.0f},
      {"2^24 + 1 nanoseconds since a late StartTimer", "1099511627776", "1099528404993",
       "1000000000", 16.777216f},
      {"the difference is rounded before it is scaled", "1000", "16778219", "7", 0x1.1db6ep+31f},
      {"one second of a microsecond counter", "123", "1000123", "1000000", 1000.0f},
  };
  for (const auto& c : cases) {
    CSystem system;
    setenv(kFrequencyVariable, c.frequency, 1);
    if (c.start != nullptr) {
      setenv(kCounterVariable, c.start, 1);
      system.StartTimer();
    }
    setenv(kCounterVariable, c.now, 1);
    EXPECT_EQ(system.ElapsedMs(), c.ms) << c.name;
  }
  unsetenv(kCounterVariable);
  unsetenv(kFrequencyVariable);
}

// Before main runs, the one CSystem has the pointer at (0, 0), no quit request and a stopwatch
// started at counter value 0; so has any other.
TEST(CSystem, StartsWithThePointerAtTheOriginAndNoQuit) {
  const CSystem fresh;
  const struct {
    const char* name;
    const CSystem& system;
  } cases[] = {{"the program's sys", sys}, {"a new one", fresh}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.system.mouseX, 0) << c.name;
    EXPECT_EQ(c.system.mouseY, 0) << c.name;
    EXPECT_FALSE(c.system.QuitRequested()) << c.name;
    EXPECT_EQ(c.system.timerStart, 0u) << c.name;
  }
}

SDL_Event Motion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// A button event where the pointer is, which is no motion.
SDL_Event Button(uint32_t type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event OfType(uint32_t type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

class Events : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
};

// Each Poll takes exactly one queued event: the state after each call shows which one it took.
TEST_F(Events, PollTakesOneEventPerCall) {
  const SDL_Event queued[] = {Motion(3, 4),
                              OfType(SDL_KEYDOWN),
                              OfType(SDL_QUIT),
                              Motion(7, 8),
                              OfType(SDL_WINDOWEVENT),
                              Motion(-5, 600),
                              Button(SDL_MOUSEBUTTONDOWN, 50, 60),
                              Button(SDL_MOUSEBUTTONUP, 70, 80)};
  for (SDL_Event event : queued) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();

  const struct {
    const char* after;
    int mouseX, mouseY;
    bool quit;
  } steps[] = {
      {"the first motion", 3, 4, false}, {"a key press", 3, 4, false},
      {"the quit request", 3, 4, true},  {"a motion after quit", 7, 8, true},
      {"a window event", 7, 8, true},    {"a motion outside the window", -5, 600, true},
      {"a button press", -5, 600, true}, {"a button release", -5, 600, true},
      {"nothing left", -5, 600, true},
  };
  CSystem system;
  EXPECT_FALSE(system.QuitRequested());
  for (const auto& step : steps) {
    system.Poll();
    EXPECT_EQ(system.mouseX, step.mouseX) << "after " << step.after;
    EXPECT_EQ(system.mouseY, step.mouseY) << "after " << step.after;
    EXPECT_EQ(system.QuitRequested(), step.quit) << "after " << step.after;
  }
}

// An empty queue leaves the event record as it was; whatever it held is no event to act on.
TEST_F(Events, PollOnAnEmptyQueueChangesNothing) {
  setenv(kStaleQuitVariable, "1", 1);
  CSystem system;
  system.Poll();
  unsetenv(kStaleQuitVariable);
  EXPECT_FALSE(system.QuitRequested());
  EXPECT_EQ(system.mouseX, 0);
  EXPECT_EQ(system.mouseY, 0);
}

// SDL2's event processing runs, and every queued event stays for Poll, in its order.
TEST_F(Events, KeepAliveReadsNoEvent) {
  SDL_Event queued[] = {OfType(SDL_QUIT), Motion(9, 10)};
  for (SDL_Event& event : queued) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  CSystem system;
  system.KeepAlive();
  EXPECT_FALSE(system.QuitRequested());
  EXPECT_EQ(system.mouseX, 0);
  ASSERT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 2);
  system.Poll();
  EXPECT_TRUE(system.QuitRequested());
  system.Poll();
  EXPECT_EQ(system.mouseX, 9);
  EXPECT_EQ(system.mouseY, 10);
}

TEST_F(Events, PollEventHandsBackSdlResult) {
  SDL_Event pushed = Motion(11, 12);
  ASSERT_EQ(SDL_PushEvent(&pushed), 1) << SDL_GetError();
  SDL_Event taken{};
  EXPECT_EQ(sdl.PollEvent(&taken), 1);
  EXPECT_EQ(taken.type, static_cast<uint32_t>(SDL_MOUSEMOTION));
  EXPECT_EQ(taken.motion.x, 11);
  EXPECT_EQ(sdl.PollEvent(&taken), 0);
}

}  // namespace
