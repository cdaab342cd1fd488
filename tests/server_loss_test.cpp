#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child.h"
#include "support/display.h"
#include "support/on_display.h"
#include "support/trace.h"

namespace {

enum class Moment : uint8_t { kDuringTrace, kDuringWait };

struct ServerLoss {
  const char* kind;
  Moment when;
  const char* status;  // how the program ends, as DescribeStatus reads it
};

void PrintTo(const ServerLoss& loss, std::ostream* out) { *out << loss.kind; }

class LostServer : public OnDisplay, public ::testing::WithParamInterface<ServerLoss> {};

// The display server killed under the program, as a crash would: the program must not hang,
// and prints nothing of its own, since no call into SDL2 reports a failure. On X11, and under
// Wine on its X server, Xlib ends the process with status 1 and its own message on stderr. SDL2
// reports a lost Wayland compositor as a quit request, so there the program ends with status 0,
// as after a close, and a loss during the trace ends it only once the trace is drawn.
TEST_P(LostServer, EndsTheProgramWithoutAHang) {
  const ServerLoss& loss = GetParam();
  for (const CDisplayKind& kind : DisplayKinds()) {
    if (std::string(kind.name) == loss.kind) Open(kind);
  }
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(display) << loss.kind << " is not among the display kinds";
  if (loss.when == Moment::kDuringTrace) {
    ASSERT_GT(PauseMidTrace(), 0);
    ASSERT_TRUE(display->KillServer());
    display->Resume(program);
  } else {
    ASSERT_EQ(AwaitFinishedTrace(), "");
    ASSERT_TRUE(display->KillServer());
  }
  ASSERT_TRUE(program.Wait(milliseconds(120000))) << "still running after its server died";
  EXPECT_EQ(DescribeStatus(program.status), loss.status);
  EXPECT_EQ(program.output, "");
  if (std::string(loss.status) == "exit 0") {
    EXPECT_GT(display->Presents(), kTraceSegments) << "the trace was cut short";
  }
}

INSTANTIATE_TEST_SUITE_P(Each, LostServer,
                         ::testing::Values(ServerLoss{"Xvfb", Moment::kDuringTrace, "exit 1"},
                                           ServerLoss{"Xvfb", Moment::kDuringWait, "exit 1"},
                                           ServerLoss{"Sway", Moment::kDuringTrace, "exit 0"},
                                           ServerLoss{"Sway", Moment::kDuringWait, "exit 0"},
                                           ServerLoss{"Wine", Moment::kDuringTrace, "exit 1"},
                                           ServerLoss{"Wine", Moment::kDuringWait, "exit 1"}),
                         [](const ::testing::TestParamInfo<ServerLoss>& param) {
                           return std::string(param.param.kind) +
                                  (param.param.when == Moment::kDuringTrace ? "DuringTrace"
                                                                            : "DuringWait");
                         });

}  // namespace
