#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/program_watch.h"

// The trace alone sleeps 20 ms after each of its 360 frames.
constexpr milliseconds kTracePauses(360 * 20);
// The tries of a case whose kind can fail it by chance, on none of the program's code (Wine's
// hang in Xlib's exit, or its server's kill of an exit): past chance, a failure in every one is
// no longer a matter of load.
constexpr int kTries = 3;

// Ends the current test if `kind` cannot run here: a failure under CI, a skip that says why
// elsewhere. The caller returns when IsSkipped() or HasFatalFailure().
void RequireKind(const CDisplayKind& kind);

// The one way a test starts a display of `kind` and the program on it: checks that the kind can
// run here (as RequireKind), starts `display`, made of that kind, and launches `program` on it
// with `arguments` and `environment`, noting the moment in `launchedAt` where given. The caller
// returns when IsSkipped() or HasFatalFailure().
void StartAndLaunch(const CDisplayKind& kind, CDisplay& display, CChild& program,
                    const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment,
                    std::chrono::steady_clock::time_point* launchedAt = nullptr);

// The program on a display server of the test's own, of one of the kinds the tests know.
class OnDisplay : public ::testing::Test {
 protected:
  // Starts a display of `kind`, or `made` where the test made it itself, and the program on it.
  void Launch(const CDisplayKind& kind, const std::vector<std::string>& arguments = {},
              const std::vector<std::string>& environment = {},
              std::unique_ptr<CDisplay> made = nullptr);
  // Launches, then waits for the window and, where frames are counted, the first frame, for as
  // long as start-up goes on: under emulation on two loaded cores it alone can take minutes.
  void Open(const CDisplayKind& kind, const std::vector<std::string>& arguments = {},
            const std::vector<std::string>& environment = {});
  void TearDown() override;

  // Pauses the program at a frame of its trace that the window shows: pause, grab, and while
  // the picture holds none of the trace, let the program go on a moment and try again. Where
  // the kind counts presents, the window must come to show exactly the picture after that many
  // segments, or after one more where the pause fell between a present and its count. Returns
  // the number of segments shown, 1 to 359, with the program paused; 0 after recording a
  // failure, or 0 with `chance` set where the trace was over before the test could pause it: on
  // two loaded cores a test can lose that race to a program that keeps its pauses, though not
  // try after try. The wait goes on for as long as the program presents more frames or, where
  // they are not counted, uses processor time between the pauses.
  int PauseMidTrace(std::string& chance);
  // Empty once `grab` (by default the window's) shows exactly the finished picture; otherwise
  // how it differed. The wait goes on for as long as the program is in its trace and presents
  // more frames (where they are not counted, for as long as the window shows more of the trace),
  // however slowly, and for one ceiling more past it.
  std::string AwaitFinishedTrace(std::function<std::vector<uint32_t>()> grab = nullptr);
  // Waits for the program to end, in the same way (CProgramWatch::AwaitEnd); false if it is
  // still running.
  bool AwaitEnd();
  // The same, for a program that draws the rest of its trace before it ends, in a window that
  // stays, as after a close request: where frames are not counted, the trace's progress is read
  // off the window.
  bool AwaitTraceThenEnd();
  // Empty once a program that ends in its start-up has ended; otherwise what the wait saw. The
  // wait follows the processor time of the program and of what it started (a browser, beside
  // its driver), never its frames: a page that is closing cannot answer for them.
  std::string AwaitEndInStartUp();
  // Waits until the program has presented at least `frames` frames; false if it ended or stood
  // still first.
  bool AwaitPresentsAtLeast(long frames) { return watch->AwaitPresentsAtLeast(frames); }
  // What the last wait saw of the program: its real status, or how long it has stood still.
  std::string Seen() { return watch->Seen(); }
  bool Counted() const { return shownOn->countsPresents; }
  milliseconds SinceStart() const;
  // Runs `attempt`, one try of the case, and again while it ends by a chance of its kind that is
  // none of the program's code: the try sets `chance` to what happened, having recorded no
  // failure. Each such end is printed, and the program ended and `display` stopped before the
  // next try; past kTries the case ends as unavailable with the last chance, a failure under CI.
  void TryWhileByChance(const std::function<void(std::string& chance)>& attempt);
  // What happened where the program's end was its server's kill of its exit, a chance of a kind
  // that can do so only in that exact end; empty otherwise.
  std::string ServerKilledItsExit();
  // Once the program has ended: sets `chance` where its server killed its exit
  // (ServerKilledItsExit), and otherwise expects `outcome` (as CChild::Outcome says it) and
  // exactly `output` on stdout.
  void ExpectEnd(const std::string& outcome, const std::string& output, std::string& chance);
  // After a close request: waits for the rest of the trace and the end (AwaitTraceThenEnd), and
  // expects the clean end of a close, status 0 and nothing on stdout; or sets `chance` where the
  // server killed the exit (ServerKilledItsExit). The caller returns when `chance` is set or
  // HasFatalFailure().
  void ExpectCleanEndOfClose(std::string& chance);
  // Launches the program on `kind` with a video driver that does not exist (SDL_VIDEODRIVER=bogus)
  // and expects it to end in its start-up with status 1, having printed exactly `line`; or sets
  // `chance` as ExpectCleanEndOfClose does. The caller returns when IsSkipped(), HasFatalFailure()
  // or `chance` is set.
  void ExpectFailingStart(const CDisplayKind& kind, const std::string& line, std::string& chance);

  const CDisplayKind* shownOn = nullptr;  // the kind of `display`
  std::unique_ptr<CDisplay> display;
  CChild program;
  std::unique_ptr<CProgramWatch> watch;
  std::chrono::steady_clock::time_point started;

 private:
  // One try of PauseMidTrace: the segments shown with the program paused, 0 after recording a
  // failure or setting `chance`, or -1 with the program let go on, to try again.
  int CatchInTrace(std::vector<uint32_t>& shown, std::string& chance);
};

// Names the display kind, not its bytes, in CTest's list.
void PrintTo(const CDisplayKind& kind, std::ostream* out);
