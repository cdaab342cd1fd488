#include "support/on_display.h"

#include <functional>
#include <string>
#include <thread>

#include "support/picture.h"
#include "support/trace.h"
#include "support/unavailable.h"

namespace {

using Clock = std::chrono::steady_clock;

// Under the sanitizers, under emulation and on two loaded cores a frame takes many times its
// 20 ms; these only bound a wait that something observed ends.
constexpr milliseconds kCeiling(120000);
constexpr milliseconds kSettleCeiling(30000);
constexpr milliseconds kStartUpStep(1000);

}  // namespace

void PrintTo(const CDisplayKind& kind, std::ostream* out) { *out << kind.name; }

void OnDisplay::Open(const CDisplayKind& kind, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  display = kind.make();
  const std::string unavailable = display->Unavailable();
  if (!unavailable.empty()) {
    OVALITH_UNAVAILABLE(std::string(kind.name) + " cannot run here: " + unavailable);
  }
  ASSERT_TRUE(display->Start()) << kind.name << " did not start";
  started = Clock::now();
  ASSERT_TRUE(display->Launch(program, arguments, environment));
  ASSERT_TRUE(WhileStartingUp([this] { return display->FindWindow(kStartUpStep); }))
      << "no window; program " << (program.Running() ? "running" : "ended")
      << ", stdout: " << program.output;
  // SDL may replace the first window it shows while it makes its renderer; once the program has
  // presented a frame, the window it shows is its own for good.
  if (display->Presents() < 0) return;
  ASSERT_TRUE(WhileStartingUp([this] { return display->Presents() > 0; }))
      << "no frame presented; program " << (program.Running() ? "running" : "ended")
      << ", stdout: " << program.output;
  ASSERT_TRUE(display->FindWindow(kCeiling)) << "the window went away after the first frame";
}

bool OnDisplay::WhileStartingUp(const std::function<bool()>& done) {
  long long ticks = -1;
  auto deadline = Clock::now() + kCeiling;
  while (!done()) {
    const long long now = program.ProcessorTicks();
    if (now < 0 || !program.Running()) return false;
    if (now > ticks) {
      ticks = now;
      deadline = Clock::now() + kCeiling;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

void OnDisplay::TearDown() {
  if (display) display->Stop();
}

int OnDisplay::PauseMidTrace() {
  // Where frames are counted, Open has waited for the first: the program is paused only in its
  // trace, never in SDL2's start-up.
  const bool counted = display->Presents() >= 0;
  const auto deadline = Clock::now() + kCeiling;
  std::vector<uint32_t> shown;
  while (Clock::now() < deadline && program.Running()) {
    if (!display->Pause(program)) {
      ADD_FAILURE() << "the program could not be paused";
      return 0;
    }
    const long presents = counted ? display->Presents() : -1;
    if (presents >= kTraceSegments) {
      ADD_FAILURE() << "the trace was over before it could be caught: " << presents << " presents";
      return 0;
    }
    if (presents > 0) {
      // The last frame may take a moment to reach the screen.
      const std::vector<uint32_t> expected = TracePicture(static_cast<int>(presents));
      const auto settled = Clock::now() + kSettleCeiling;
      do {
        shown = display->Grab();
      } while (shown != expected && Clock::now() < settled);
      if (shown == expected) return static_cast<int>(presents);
      ADD_FAILURE() << "after " << presents << " presents the window shows another picture: "
                    << DescribeDifference(shown, expected, kScreenWidth);
      return 0;
    }
    if (!counted) {
      shown = display->Grab();
      const int segments = TraceSegmentsShown(shown);
      if (segments >= kTraceSegments) {
        ADD_FAILURE() << "the trace was over before it could be caught";
        return 0;
      }
      if (segments > 0) return segments;
    }
    display->Resume(program);
    std::this_thread::sleep_for(milliseconds(5));
  }
  ADD_FAILURE() << "never caught in the trace; program "
                << (program.Running() ? "running" : DescribeStatus(program.status))
                << "; the last picture: "
                << DescribeDifference(shown, TracePicture(1), kScreenWidth);
  return 0;
}

bool OnDisplay::InTraceAndPresenting(long& presents) {
  const long before = presents;
  presents = display->Presents();
  return before < kTraceSegments && presents > before && program.Running();
}

std::string OnDisplay::AwaitFinishedTrace() {
  long presents = display->Presents();
  std::string difference;
  do {
    difference = ::AwaitFinishedTrace([this] { return display->Grab(); },
                                      [this] { return program.Running(); }, kCeiling);
  } while (!difference.empty() && InTraceAndPresenting(presents));
  return difference;
}

bool OnDisplay::AwaitEnd() {
  long presents = display->Presents();
  bool ended = false;
  do {
    ended = program.Wait(kCeiling);
  } while (!ended && InTraceAndPresenting(presents));
  return ended;
}

bool OnDisplay::AwaitPresents(long frames) {
  const auto deadline = Clock::now() + kCeiling;
  while (display->Presents() <= frames) {
    if (!program.Running() || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

milliseconds OnDisplay::SinceStart() const {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - started);
}
