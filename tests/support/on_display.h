#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"

// The trace alone sleeps 20 ms after each of its 360 frames.
constexpr milliseconds kTracePauses(360 * 20);

// The program on a display server of the test's own, of one of the kinds the tests know.
class OnDisplay : public ::testing::Test {
 protected:
  // Starts the display and the program on it and waits for its window; ends the test (failed,
  // or skipped outside CI) if the kind cannot run here.
  void Open(const CDisplayKind& kind, const std::vector<std::string>& arguments = {},
            const std::vector<std::string>& environment = {});
  void TearDown() override;

  // Pauses the program at a frame of its trace that the window shows: pause, grab, and while
  // the picture holds none of the trace, let the program go on a moment and try again. Where
  // the kind counts presents, the window must come to show exactly the picture after that many
  // segments. Returns the number of segments shown, 1 to 359, with the program paused; 0 after
  // recording a failure.
  int PauseMidTrace();
  // Empty once the window shows exactly the finished picture; otherwise how it differed.
  std::string AwaitFinishedTrace();
  // Waits until the program has presented more than `frames` frames; false if it ended or the
  // ceiling passed first.
  bool AwaitPresents(long frames);
  milliseconds SinceStart() const;

  std::unique_ptr<CDisplay> display;
  CChild program;
  std::chrono::steady_clock::time_point started;
};

// Names the display kind, not its bytes, in CTest's list.
void PrintTo(const CDisplayKind& kind, std::ostream* out);
