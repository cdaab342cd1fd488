#include "support/display.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/child.h"
#include "support/picture.h"
#include "support/trace.h"

// Names the display kind, not its bytes, in CTest's list.
void PrintTo(const CDisplayKind& kind, std::ostream* out) { *out << kind.name; }

namespace {

using Clock = std::chrono::steady_clock;

// The trace alone sleeps 20 ms after each of its 360 frames.
constexpr milliseconds kTracePauses(360 * 20);

// The program on a display server of the test's own, of each kind the tests know, once its
// window shows some of the trace: SDL may replace the first window it shows with another, and
// only the one drawn in is the program's for good.
class OnDisplay : public ::testing::Test {
 protected:
  void Open(const CDisplayKind& kind, const std::vector<std::string>& arguments = {}) {
    if (!display) display = kind.make();
    const std::string unavailable = display->Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << kind.name << " cannot run here: " << unavailable;
    ASSERT_TRUE(display->Start()) << kind.name << " did not start";
    started = Clock::now();
    ASSERT_TRUE(display->Launch(program, arguments, {}));
    ASSERT_TRUE(display->FindWindow(milliseconds(60000)))
        << "no window; program " << (program.Running() ? "running" : "ended")
        << ", stdout: " << program.output;
    const std::vector<uint32_t> black = TracePicture(0);
    const auto deadline = Clock::now() + milliseconds(60000);
    do {
      firstTraced = display->Grab();
    } while ((firstTraced.empty() || firstTraced == black) && Clock::now() < deadline &&
             program.Running());
    ASSERT_EQ(firstTraced.size(), black.size()) << "no picture of 640 x 480";
    ASSERT_NE(firstTraced, black) << "none of the trace shown";
  }

  void TearDown() override {
    if (display) display->Stop();
  }

  std::string AwaitFinishedTrace() {
    return ::AwaitFinishedTrace([this] { return display->Grab(); },
                                [this] { return program.Running(); }, milliseconds(120000));
  }

  milliseconds SinceStart() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - started);
  }

  std::unique_ptr<CDisplay> display;
  CChild program;
  std::vector<uint32_t> firstTraced;  // the first grab that showed any of the trace
  Clock::time_point started;
};

class EachDisplay : public OnDisplay, public ::testing::WithParamInterface<CDisplayKind> {};

TEST_P(EachDisplay, WindowIsTitledOvalithAndSized640By480) {
  Open(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(display->Title(), "Ovalith");
  EXPECT_EQ(display->Width(), kScreenWidth);
  EXPECT_EQ(display->Height(), kScreenHeight);
}

// Part way through the window shows only pixels of the finished picture, white on opaque black,
// and not yet all of them; at the end exactly the finished picture, which it keeps showing.
TEST_P(EachDisplay, DrawsTheTraceSegmentBySegmentThenShowsTheFinishedPicture) {
  Open(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<uint32_t> finished = TracePicture();
  const std::vector<uint32_t>& partial = firstTraced;
  size_t white = 0;
  for (size_t i = 0; i < partial.size(); ++i) {
    const bool traced = partial[i] == 0xFFFFFFFFu && finished[i] == 0xFFFFFFFFu;
    ASSERT_TRUE(traced || partial[i] == 0xFF000000u)
        << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is 0x" << std::hex
        << partial[i];
    if (traced) ++white;
  }
  EXPECT_GT(white, 0u);
  EXPECT_LT(white, 908u) << "the first picture with any trace in it already had all of it";

  EXPECT_EQ(AwaitFinishedTrace(), "");
  EXPECT_GE(SinceStart(), kTracePauses);
  // Still showing it, later, without being asked to close.
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_TRUE(program.Running()) << "ended without a close request: "
                                 << DescribeStatus(program.status);
  EXPECT_EQ(DescribeDifference(display->Grab(), finished, kScreenWidth), "");
}

// Arguments in letters beyond ASCII, which SDL2 converts to UTF-8 before main on Windows, change
// nothing: the whole trace, then status 0 at the window system's close request.
TEST_P(EachDisplay, IgnoresACommandLineBeyondAscii) {
  Open(GetParam(), {"café", "日本語", "Ελληνικά"});
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(AwaitFinishedTrace(), "");
  EXPECT_GE(SinceStart(), kTracePauses);
  ASSERT_TRUE(program.Running()) << "ended by itself: " << DescribeStatus(program.status);
  display->RequestClose();
  ASSERT_TRUE(program.Wait(milliseconds(90000))) << "still running after the close request";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
}

enum class Close : uint8_t { kWindowSystem, kTerminate, kInterrupt };
enum class Moment : uint8_t { kDuringTrace, kDuringWait };

class CloseRequest : public OnDisplay,
                     public ::testing::WithParamInterface<std::tuple<CDisplayKind, Close, Moment>> {
 protected:
  void Request() {
    switch (std::get<Close>(GetParam())) {
      case Close::kWindowSystem: display->RequestClose(); break;
      case Close::kTerminate: program.Signal(SIGTERM); break;
      case Close::kInterrupt: program.Signal(SIGINT); break;
    }
  }
};

// A request during the trace waits in the queue until the trace is done; one during the wait
// ends the program within a few frames. Either way: status 0 and nothing on stdout.
TEST_P(CloseRequest, EndsTheProgramWithStatusZeroOnlyAfterTheTrace) {
  display = std::get<CDisplayKind>(GetParam()).make();
  if (std::get<Close>(GetParam()) != Close::kWindowSystem && !display->Native()) {
    GTEST_SKIP() << "POSIX signals do not reach a program that is not native here as they would";
  }
  Open(std::get<CDisplayKind>(GetParam()));
  if (IsSkipped() || HasFatalFailure()) return;
  const bool duringTrace = std::get<Moment>(GetParam()) == Moment::kDuringTrace;
  // Some of the trace is shown, so the program is in it and past setting up its handlers.
  if (!duringTrace) {
    ASSERT_EQ(AwaitFinishedTrace(), "");
  }
  ASSERT_TRUE(program.Running()) << "ended by itself: " << DescribeStatus(program.status);
  const auto requested = Clock::now();
  Request();
  ASSERT_TRUE(program.Wait(milliseconds(90000))) << "still running after the close request";
  EXPECT_EQ(DescribeStatus(program.status), "exit 0");
  EXPECT_EQ(program.output, "");
  EXPECT_GE(SinceStart(), kTracePauses) << "the trace was cut short";
  if (!duringTrace) {
    EXPECT_LT(Clock::now() - requested, milliseconds(30000));
  }
}

std::string KindName(const ::testing::TestParamInfo<CDisplayKind>& param) {
  return param.param.name;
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

std::string CaseName(
    const ::testing::TestParamInfo<std::tuple<CDisplayKind, Close, Moment>>& param) {
  return std::string(std::get<CDisplayKind>(param.param).name) +
         Name(std::get<Close>(param.param)) + Name(std::get<Moment>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Each, EachDisplay, ::testing::ValuesIn(DisplayKinds()), KindName);
INSTANTIATE_TEST_SUITE_P(Each, CloseRequest,
                         ::testing::Combine(::testing::ValuesIn(DisplayKinds()),
                                            ::testing::Values(Close::kWindowSystem,
                                                              Close::kTerminate, Close::kInterrupt),
                                            ::testing::Values(Moment::kDuringTrace,
                                                              Moment::kDuringWait)),
                         CaseName);

}  // namespace
