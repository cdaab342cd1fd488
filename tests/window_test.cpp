#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <thread>
#include <vector>

#include "app/system.h"
#include "gfx/screen.h"
#include "support/child.h"
#include "support/picture.h"
#include "support/trace.h"
#include "support/xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
// The trace alone sleeps 20 ms after each of its 360 frames.
constexpr milliseconds kTracePauses(360 * 20);

// The real program on an X server of its own, found by its process id once its window is viewable.
class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    started = Clock::now();
    ASSERT_TRUE(
        program.Start({OVALITH_EXE}, CleanEnvironment({"DISPLAY=" + server.DisplayName()})));
    window = server.FindWindowOf(program.pid, milliseconds(60000));
    ASSERT_NE(window, 0u) << "no window; program " << (program.Running() ? "running" : "ended")
                          << ", stdout: " << program.output;
  }

  std::string AwaitFinishedTrace() {
    return ::AwaitFinishedTrace([this] { return server.Grab(window, kWidth, kHeight); },
                                [this] { return program.Running(); }, milliseconds(120000));
  }

  milliseconds SinceStart() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - started);
  }

  CXServer server;
  CChild program;
  Clock::time_point started;
  Window window = 0;
};

// Motion events queue up during the trace and are read at one a frame after it, so a close
// request sent behind a flood of them waits for every one to be read first.
TEST_F(RealWindow, DrainsAMouseFloodAtOneEventAFrameThenCloses) {
  constexpr int kMoves = 300;
  std::this_thread::sleep_until(started + milliseconds(1000));
  for (int i = 0; i < kMoves; ++i) server.MovePointer(window, 10 + (i % 600), 10 + (i % 400));
  server.RequestClose(window);
  ASSERT_TRUE(program.Wait(milliseconds(180000))) << "still running after the close request";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_GE(SinceStart(), kTracePauses + milliseconds(kMoves * 20))
      << "the quit request was read before the motion queued ahead of it";
}

// A window system that goes away must not leave the program hanging.
TEST_F(RealWindow, EndsOnItsOwnWhenTheXServerDies) {
  ASSERT_EQ(AwaitFinishedTrace(), "");
  server.Stop();
  ASSERT_TRUE(program.Wait(milliseconds(30000))) << "still running 30 s after the X server died";
  RecordProperty("program_status", DescribeStatus(program.status));
  std::cout << "after the X server died: " << DescribeStatus(program.status) << "\n";
  EXPECT_EQ(program.output, "");
}

// The screen and the event reader in this process, on a real X server: after a flood of pointer
// moves and a close request, reading one event at a time ends on the quit request with the
// position of the last move.
TEST(EventsFromX, LastMotionReadIsTheLastMove) {
  CXServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  screen.Init("Ovalith", kWidth, kHeight);
  const Window window = server.FindWindowOf(getpid(), milliseconds(60000));
  ASSERT_NE(window, 0u);

  int lastX = 0;
  int lastY = 0;
  for (int i = 0; i < 300; ++i) {
    lastX = 5 + ((i * 7) % 630);
    lastY = 5 + ((i * 3) % 470);
    server.MovePointer(window, lastX, lastY);
  }
  server.RequestClose(window);

  CSystem system;
  int polls = 0;
  const auto deadline = Clock::now() + milliseconds(120000);
  while (!system.QuitRequested() && Clock::now() < deadline) {
    system.Poll();
    ++polls;
    system.Delay(1);
  }
  ASSERT_TRUE(system.QuitRequested()) << "no quit request after " << polls << " polls";
  EXPECT_GT(polls, 300) << "fewer reads than the events queued";
  EXPECT_EQ(system.mouseX, lastX);
  EXPECT_EQ(system.mouseY, lastY);
  screen.Close();
}

}  // namespace
