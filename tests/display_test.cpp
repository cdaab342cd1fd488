#include "support/display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/child.h"
#include "support/each_kind.h"
#include "support/on_display.h"
#include "support/picture.h"
#include "support/trace.h"

namespace {

class EachDisplay : public OnDisplay, public ::testing::WithParamInterface<CDisplayKind> {};

TEST_P(EachDisplay, WindowIsTitledOvalithAndSized640By480) {
  Open(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(display->Title(), "Ovalith");
  EXPECT_EQ(display->Width(), kScreenWidth);
  EXPECT_EQ(display->Height(), kScreenHeight);
}

// Caught part way, the window shows exactly the first segments of the trace; at the end exactly
// the finished picture, which it keeps showing without being asked to close.
TEST_P(EachDisplay, ShowsTheTraceSegmentBySegmentThenTheFinishedPicture) {
  TryWhileByChance([this](std::string& chance) {
    Open(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    const int segments = PauseMidTrace(chance);
    if (!chance.empty()) return;
    ASSERT_GT(segments, 0);
    display->Resume(program);
    EXPECT_EQ(AwaitFinishedTrace(), "");
    EXPECT_GE(SinceStart(), kTracePauses);
    if (Counted()) {
      ASSERT_TRUE(AwaitPresentsAtLeast(kTraceSegments + 41))
          << "no 40 frames in the wait loop without a close request: " << Seen();
    } else {
      // Where frames are not counted, half a second of processor time more stands for them.
      ASSERT_TRUE(watch->AwaitProcessorTicksMore(sysconf(_SC_CLK_TCK) / 2))
          << "did not run on in the wait loop without a close request: " << Seen();
    }
    EXPECT_EQ(DescribeDifference(display->Grab(), TracePicture(), kScreenWidth), "");
  });
}

// Arguments in letters beyond ASCII, which SDL2 converts to UTF-8 before main on Windows, change
// nothing: the whole trace, then status 0 at the window system's close request.
TEST_P(EachDisplay, IgnoresACommandLineBeyondAscii) {
  TryWhileByChance([this](std::string& chance) {
    Open(GetParam(), {"café", "日本語", "Ελληνικά"});
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(AwaitFinishedTrace(), "");
    ASSERT_TRUE(program.Running()) << "ended by itself: " << program.Outcome();
    display->RequestClose();
    ExpectCleanEndOfClose(chance);
  });
}

// SDL2 fails to start with a video driver that does not exist: the program's one line, ended as
// text is on that platform, and status 1.
TEST_P(EachDisplay, AFailingCallPrintsItsLineAndExitsWithOne) {
  TryWhileByChance([this](std::string& chance) {
    const std::string line =
        std::string("Error in CSDL::Init : bogus not available") + GetParam().newLine;
    ExpectFailingStart(GetParam(), line, chance);
  });
}

enum class Close : uint8_t { kWindowSystem, kTerminate, kInterrupt };
enum class Moment : uint8_t { kDuringTrace, kDuringWait };
using CloseCase = std::tuple<CDisplayKind, Close, Moment>;

class CloseRequest : public OnDisplay, public ::testing::WithParamInterface<CloseCase> {
 protected:
  // One try of the case; where the trace was over before it could be caught, or the kind's
  // server killed the program as it exited, sets `chance` to that and leaves the verdict to
  // another try.
  void Try(std::string& chance);
  // Makes the request; returns how many frames the program had presented when it reached the
  // program, which is when it is sent unless the display says otherwise.
  long Request() {
    const long presents = display->Presents();
    switch (std::get<Close>(GetParam())) {
      case Close::kWindowSystem: {
        display->RequestClose();
        const long reached = display->PresentsAtClose();
        return reached >= 0 ? reached : presents;
      }
      case Close::kTerminate: program.Signal(SIGTERM); break;
      case Close::kInterrupt: program.Signal(SIGINT); break;
    }
    return presents;
  }
};

void CloseRequest::Try(std::string& chance) {
  Open(std::get<CDisplayKind>(GetParam()));
  if (IsSkipped() || HasFatalFailure()) return;
  const bool counted = Counted();
  long presentsAtRequest = -1;
  if (std::get<Moment>(GetParam()) == Moment::kDuringTrace) {
    if (PauseMidTrace(chance) <= 0) return;
    presentsAtRequest = Request();
    display->Resume(program);
  } else {
    ASSERT_EQ(AwaitFinishedTrace(), "");
    if (counted) {
      ASSERT_TRUE(AwaitPresentsAtLeast(kTraceSegments + 1)) << "not in the wait loop: " << Seen();
    }
    presentsAtRequest = Request();
  }
  ExpectCleanEndOfClose(chance);
  if (!chance.empty() || HasFatalFailure()) return;
  EXPECT_GE(SinceStart(), kTracePauses) << "the trace was cut short";
  if (counted) {
    const long presents = display->Presents();
    EXPECT_GT(presents, kTraceSegments) << "the trace was cut short, or no frame followed it";
    if (std::get<Moment>(GetParam()) == Moment::kDuringWait) {
      EXPECT_GT(presentsAtRequest, kTraceSegments);
      EXPECT_LT(presents - presentsAtRequest, 100) << "the request waited too many frames";
    }
  }
}

// A request made while the program is paused in its trace waits in the queue until the whole
// trace is drawn; one made in the wait ends the program within a few frames. Either way: status
// 0 and nothing on stdout. Where the kind's server can kill the program's exit, a try that ends
// so is tried again; only such an end in every try ends the case, a failure under CI.
TEST_P(CloseRequest, EndsTheProgramWithStatusZeroOnlyAfterTheTrace) {
  TryWhileByChance([this](std::string& chance) { Try(chance); });
}

const char* Name(Close how) {
  const char* names[] = {"WindowSystemClose", "Sigterm", "Sigint"};
  return names[static_cast<int>(how)];
}
const char* Name(Moment when) {
  return when == Moment::kDuringTrace ? "DuringTrace" : "DuringWait";
}

void PrintTo(Close how, std::ostream* out) { *out << Name(how); }
void PrintTo(Moment when, std::ostream* out) { *out << Name(when); }

std::string CaseName(const ::testing::TestParamInfo<CloseCase>& param) {
  return std::string(Name(std::get<Close>(param.param))) + Name(std::get<Moment>(param.param));
}

// POSIX signals only where the program receives them as a native program does.
std::vector<CloseCase> CloseCases(const CDisplayKind& kind) {
  std::vector<CloseCase> cases;
  for (Close how : {Close::kWindowSystem, Close::kTerminate, Close::kInterrupt}) {
    if (how != Close::kWindowSystem && !kind.receivesPosixSignals) continue;
    for (Moment when : {Moment::kDuringTrace, Moment::kDuringWait}) {
      cases.emplace_back(kind, how, when);
    }
  }
  return cases;
}

OVALITH_INSTANTIATE_FOR_EACH_KIND(EachDisplay, TheKind, KindName);
OVALITH_INSTANTIATE_FOR_EACH_KIND(CloseRequest, CloseCases, CaseName);

}  // namespace
