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
    window = server.FindWindowOf(program.pid, milliseconds(15000));
    ASSERT_NE(window, 0u) << "no window; program " << (program.Running() ? "running" : "ended")
                          << ", stdout: " << program.output;
  }

  // Grabs until the window shows `expected`, or `timeout` passes; returns the last grab.
  std::vector<uint32_t> AwaitPicture(const std::vector<uint32_t>& expected, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<uint32_t> shown;
    do {
      shown = server.Grab(window, kWidth, kHeight);
      if (shown == expected) break;
      std::this_thread::sleep_for(milliseconds(50));
    } while (Clock::now() < deadline);
    return shown;
  }

  // Empty once the window shows the finished trace, within the time the trace may take.
  std::string AwaitFinishedTrace() {
    const std::vector<uint32_t> finished = TracePicture();
    return DescribeDifference(AwaitPicture(finished, milliseconds(20000)), finished, kWidth);
  }

  milliseconds SinceStart() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - started);
  }

  CXServer server;
  CChild program;
  Clock::time_point started;
  Window window = 0;
};

TEST_F(RealWindow, IsTitledOvalithAndSized640By480) {
  EXPECT_EQ(server.Title(window), "Ovalith");
  const XWindowAttributes attributes = server.Attributes(window);
  EXPECT_EQ(attributes.width, kWidth);
  EXPECT_EQ(attributes.height, kHeight);
  EXPECT_EQ(attributes.depth, 24);
}

// Part way through, the window shows only pixels of the finished picture, white on opaque black,
// and not yet all of them; at the end, exactly the finished picture, and the program keeps
// showing it.
TEST_F(RealWindow, DrawsTheTraceSegmentBySegmentThenShowsTheFinishedPicture) {
  std::this_thread::sleep_for(milliseconds(1500));
  const std::vector<uint32_t> partial = server.Grab(window, kWidth, kHeight);
  const std::vector<uint32_t> finished = TracePicture();
  ASSERT_EQ(partial.size(), finished.size());
  size_t white = 0;
  for (size_t i = 0; i < partial.size(); ++i) {
    const bool traced = partial[i] == 0xFFFFFFFFu && finished[i] == 0xFFFFFFFFu;
    ASSERT_TRUE(traced || partial[i] == 0xFF000000u)
        << "pixel (" << i % kWidth << ", " << i / kWidth << ") is 0x" << std::hex << partial[i];
    if (traced) ++white;
  }
  EXPECT_GT(white, 0u);
  EXPECT_LT(white, 908u);

  EXPECT_EQ(AwaitFinishedTrace(), "");
  EXPECT_GE(SinceStart(), kTracePauses);
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_TRUE(program.Running()) << "ended without a close request: "
                                 << DescribeStatus(program.status);
  EXPECT_EQ(DescribeDifference(server.Grab(window, kWidth, kHeight), finished, kWidth), "");
}

// Motion events queue up during the trace and are read at one a frame after it, so a close
// request sent behind a flood of them waits for every one to be read first.
TEST_F(RealWindow, DrainsAMouseFloodAtOneEventAFrameThenCloses) {
  constexpr int kMoves = 300;
  std::this_thread::sleep_until(started + milliseconds(1000));
  for (int i = 0; i < kMoves; ++i) server.MovePointer(window, 10 + i % 600, 10 + i % 400);
  server.RequestClose(window);
  ASSERT_TRUE(program.Wait(milliseconds(40000))) << "still running after the close request";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_GE(SinceStart(), kTracePauses + milliseconds(kMoves * 20))
      << "the quit request was read before the motion queued ahead of it";
}

// A window system that goes away must not leave the program hanging.
TEST_F(RealWindow, EndsOnItsOwnWhenTheXServerDies) {
  ASSERT_EQ(AwaitFinishedTrace(), "");
  server.Stop();
  ASSERT_TRUE(program.Wait(milliseconds(5000))) << "still running 5 s after the X server died";
  RecordProperty("program_status", DescribeStatus(program.status));
  std::cout << "after the X server died: " << DescribeStatus(program.status) << "\n";
  EXPECT_EQ(program.output, "");
}

enum class Close { kWindowManager, kTerminate, kInterrupt };
enum class Moment { kDuringTrace, kDuringWait };

class CloseRequest : public RealWindow,
                     public ::testing::WithParamInterface<std::tuple<Close, Moment>> {
 protected:
  void Request() {
    switch (std::get<Close>(GetParam())) {
      case Close::kWindowManager: server.RequestClose(window); break;
      case Close::kTerminate: program.Signal(SIGTERM); break;
      case Close::kInterrupt: program.Signal(SIGINT); break;
    }
  }
};

// A request during the trace waits in the queue until the trace is done; one during the wait
// ends the program within a few frames. Either way: status 0 and nothing on stdout.
TEST_P(CloseRequest, EndsTheProgramWithStatusZeroOnlyAfterTheTrace) {
  const bool duringTrace = std::get<Moment>(GetParam()) == Moment::kDuringTrace;
  if (duringTrace) {
    std::this_thread::sleep_until(started + milliseconds(1000));
  } else {
    ASSERT_EQ(AwaitFinishedTrace(), "");
  }
  ASSERT_TRUE(program.Running()) << "ended by itself: " << DescribeStatus(program.status);
  const milliseconds requested = SinceStart();
  Request();
  ASSERT_TRUE(program.Wait(milliseconds(20000))) << "still running after the close request";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_GE(SinceStart(), kTracePauses) << "the trace was cut short";
  if (!duringTrace) {
    EXPECT_LT(SinceStart() - requested, milliseconds(3000));
  }
}

const char* Name(Close how) {
  const char* names[] = {"WindowManagerClose", "Sigterm", "Sigint"};
  return names[static_cast<int>(how)];
}
const char* Name(Moment when) {
  return when == Moment::kDuringTrace ? "DuringTrace" : "DuringWait";
}
void PrintTo(Close how, std::ostream* out) { *out << Name(how); }
void PrintTo(Moment when, std::ostream* out) { *out << Name(when); }

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Close, Moment>>& param) {
  return std::string(Name(std::get<Close>(param.param))) + Name(std::get<Moment>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Each, CloseRequest,
                         ::testing::Combine(::testing::Values(Close::kWindowManager,
                                                              Close::kTerminate, Close::kInterrupt),
                                            ::testing::Values(Moment::kDuringTrace,
                                                              Moment::kDuringWait)),
                         CaseName);

// The screen and the event reader in this process, on a real X server: after a flood of pointer
// moves and a close request, reading one event at a time ends on the quit request with the
// position of the last move.
TEST(EventsFromX, LastMotionReadIsTheLastMove) {
  CXServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  screen.Init("Ovalith", kWidth, kHeight);
  const Window window = server.FindWindowOf(getpid(), milliseconds(15000));
  ASSERT_NE(window, 0u);

  int lastX = 0;
  int lastY = 0;
  for (int i = 0; i < 300; ++i) {
    lastX = 5 + (i * 7) % 630;
    lastY = 5 + (i * 3) % 470;
    server.MovePointer(window, lastX, lastY);
  }
  server.RequestClose(window);

  CSystem system;
  int polls = 0;
  const auto deadline = Clock::now() + milliseconds(20000);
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
