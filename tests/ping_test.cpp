#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/display.h"
#include "support/each_kind.h"
#include "support/on_display.h"
#include "support/trace.h"

namespace {

// More frames than the events that the trace leaves queued for the wait loop could take.
constexpr long kBacklogFrames = 1000;

class Liveness : public OnDisplay, public ::testing::WithParamInterface<CDisplayKind> {
 protected:
  // How far the trace has come: the frames presented where they are counted, otherwise the
  // segments the window shows (a grab between two frames may match none: then as far as before).
  long Progress() {
    if (Counted()) return display->Presents();
    shown = std::max<long>(shown, TraceSegmentsShown(display->Grab()));
    return shown;
  }

  // Pings, then waits for the answer for as long as the program goes on, though only until it
  // has come as far as `giveUpAt`. Returns how far it had come when the answer was there; -1
  // without one.
  long PingAndAwaitAnswer(long giveUpAt) {
    EXPECT_TRUE(display->SendPing());
    long answeredAt = -1;
    watch->Await([&] {
      const long now = Progress();
      if (display->PingAnswered()) answeredAt = now;
      return answeredAt >= 0 || now >= giveUpAt;
    });
    return answeredAt;
  }

  long shown = 0;
};

// The trace reads no event, yet the desktop's question whether the window is alive is answered
// within a frame or two, as it is in the wait loop: a desktop that waits some seconds for the
// answer would otherwise take the window for a hung one and offer to kill it.
TEST_P(Liveness, APingIsAnsweredWithinTwoFramesDuringTheTraceAndAfterIt) {
  TryWhileByChance([this](std::string& chance) {
    Open(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    long sent = 0;
    ASSERT_TRUE(watch->Await([&] { return (sent = Progress()) >= 1; }))
        << "no frame of the trace: " << Seen();
    if (sent >= kTraceSegments / 2) {
      chance = "the trace was half drawn before the ping: " + std::to_string(sent);
      return;
    }
    // Where the window is read instead of frames, the bound is the end of the trace.
    const long inTrace = PingAndAwaitAnswer(Counted() ? sent + 3 : kTraceSegments);
    ASSERT_GE(inTrace, 0) << "no answer during the trace, pinged at " << sent << ": " << Seen();
    EXPECT_LE(inTrace, Counted() ? sent + 2 : kTraceSegments - 1) << "pinged at " << sent;

    // In the wait loop SDL2 does its event processing only once the events queued before it
    // have been read, at one a frame: the answer comes within two frames again once they have.
    ASSERT_EQ(AwaitFinishedTrace(), "");
    if (Counted()) {
      ASSERT_TRUE(AwaitPresentsAtLeast(kTraceSegments + 1)) << "not in the wait loop: " << Seen();
      const long drained = display->Presents() + kBacklogFrames;
      long pingedAt = 0;
      long answered = 0;
      do {
        pingedAt = display->Presents();
        answered = PingAndAwaitAnswer(drained);
        ASSERT_GE(answered, 0) << "no answer in the wait loop, pinged at " << pingedAt << ": "
                               << Seen();
      } while (answered > pingedAt + 2 && answered < drained);
      EXPECT_LE(answered, pingedAt + 2) << "no answer within two frames by frame " << drained;
    } else {
      // Nothing counts the wait loop's frames here: the answer is awaited as long as it runs.
      for (const char* ping : {"first", "second"}) {
        EXPECT_GE(PingAndAwaitAnswer(kTraceSegments + 1), 0)
            << "no answer to the " << ping << " ping in the wait loop: " << Seen();
      }
    }
  });
}

// Only where the kind's window system can ask.
std::vector<CDisplayKind> IfItPings(const CDisplayKind& kind) {
  if (!kind.pings) return {};
  return {kind};
}

OVALITH_INSTANTIATE_FOR_EACH_KIND(Liveness, IfItPings, KindName);

}  // namespace
