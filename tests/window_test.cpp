#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/system.h"
#include "gfx/screen.h"
#include "support/child.h"
#include "support/display.h"
#include "support/on_display.h"
#include "support/program_log.h"
#include "support/temp_dir.h"
#include "support/trace.h"
#include "support/wait.h"
#include "support/xserver.h"

namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
// One look for the program's window; the watch waits on for as long as its start goes on.
constexpr milliseconds kLookStep(1000);

// Motion events queue up during the trace and are read at one a frame after it, so a close
// request sent behind a flood of them waits for every one to be read first: the program, paused
// in its trace while they are sent, presents a frame for each before it ends.
TEST(XvfbRealWindow, DrainsAMouseFloodAtOneEventAFrameThenCloses) {
  constexpr int kMoves = 300;
  RequireKind(XvfbKind());
  if (IsSkipped() || HasFatalFailure()) return;
  CXServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  CTempDir dir;
  CChild program;
  ASSERT_TRUE(
      program.Start({OVALITH_EXE}, ProgramEnvironment({"DISPLAY=" + server.DisplayName()},
                                                      OVALITH_INTERPOSER, dir.File("presents"))));
  CProgramWatch watch = WatchPresentsIn(program, dir.File("presents"));
  Window window = 0;
  const auto shown = [&] { return (window = server.FindWindowOf(program.pid, kLookStep)) != 0; };
  ASSERT_TRUE(watch.Await(shown)) << "no window; program " << watch.Seen()
                                  << ", stdout: " << program.output;
  ASSERT_TRUE(watch.AwaitPresentsAtLeast(1)) << "never presented: " << watch.Seen();
  ASSERT_TRUE(program.Pause());
  ASSERT_LT(watch.Presents(), kTraceSegments) << "past the trace already";
  for (int i = 0; i < kMoves; ++i) server.MovePointer(window, 10 + (i % 600), 10 + (i % 400));
  server.RequestClose(window);
  program.Resume();
  // One event is read a frame: the trace's, then one for each move, then the close request.
  EXPECT_TRUE(watch.AwaitPresentsAtLeast(kTraceSegments + kMoves + 1))
      << "the quit request was read before the motion queued ahead of it: " << watch.Seen();
  ASSERT_TRUE(watch.AwaitEnd()) << "after the close request: " << watch.Seen();
  EXPECT_EQ(program.Outcome(), "exit 0");
  EXPECT_EQ(program.output, "");
}

// The screen and the event reader in this process, on a real X server: after a flood of pointer
// moves and a close request, reading one event at a time ends on the quit request with the
// position of the last move.
TEST(XvfbEvents, LastMotionReadIsTheLastMove) {
  RequireKind(XvfbKind());
  if (IsSkipped() || HasFatalFailure()) return;
  CXServer server;
  ASSERT_TRUE(server.Start()) << "Xvfb did not start";
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  screen.Init("Ovalith", kWidth, kHeight);
  const Window window = server.FindWindowOf(getpid(), kStillCeiling);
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
  PollUntilOrNoProgressFor(
      kStillCeiling,
      [&] {
        system.Poll();
        ++polls;
        return system.QuitRequested();
      },
      nullptr, milliseconds(1));
  ASSERT_TRUE(system.QuitRequested()) << "no quit request after " << polls << " polls";
  EXPECT_GT(polls, 300) << "fewer reads than the events queued";
  EXPECT_EQ(system.mouseX, lastX);
  EXPECT_EQ(system.mouseY, lastY);
  screen.Close();
}

}  // namespace
