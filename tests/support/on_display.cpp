#include "support/on_display.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "support/picture.h"
#include "support/trace.h"
#include "support/unavailable.h"
#include "support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds kStartUpStep(1000);
// A grab reads the whole window.
constexpr milliseconds kGrabStep(50);

// The white pixels of a picture. Each segment of the trace adds to them, so that where frames
// are not counted they show the trace going on, and stand still once it is over or stuck.
long long WhitePixels(const std::vector<uint32_t>& picture) {
  return std::count(picture.begin(), picture.end(), kWhite);
}

}  // namespace

void PrintTo(const CDisplayKind& kind, std::ostream* out) { *out << kind.name; }

void RequireKind(const CDisplayKind& kind) {
  const std::string unavailable = kind.unavailable();
  if (!unavailable.empty()) {
    OVALITH_UNAVAILABLE(std::string(kind.name) + " cannot run here: " + unavailable);
  }
}

void StartAndLaunch(const CDisplayKind& kind, CDisplay& display, CChild& program,
                    const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment,
                    std::chrono::steady_clock::time_point* launchedAt) {
  RequireKind(kind);
  if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(display.Start()) << kind.name << " did not start";
  if (launchedAt != nullptr) *launchedAt = Clock::now();
  ASSERT_TRUE(display.Launch(program, arguments, environment))
      << "the program could not be started on " << kind.name;
}

void OnDisplay::Launch(const CDisplayKind& kind, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment,
                       std::unique_ptr<CDisplay> made) {
  shownOn = &kind;
  display = made ? std::move(made) : kind.make();
  std::function<long()> presents;
  if (kind.countsPresents) presents = [this] { return display->Presents(); };
  watch = std::make_unique<CProgramWatch>(program, presents);
  StartAndLaunch(kind, *display, program, arguments, environment, &started);
}

void OnDisplay::Open(const CDisplayKind& kind, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  Launch(kind, arguments, environment);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(watch->Await([this] { return display->FindWindow(kStartUpStep); }))
      << "no window; program " << Seen() << ", stdout: " << program.output;
  // SDL may replace the first window it shows while it makes its renderer; once the program has
  // presented a frame, the window it shows is its own for good.
  if (!Counted()) return;
  ASSERT_TRUE(AwaitPresentsAtLeast(1))
      << "no frame presented; program " << Seen() << ", stdout: " << program.output;
  ASSERT_TRUE(watch->Await([this] { return display->FindWindow(kStartUpStep); }))
      << "the window went away after the first frame; program " << Seen();
}

void OnDisplay::TearDown() {
  if (display) display->Stop();
}

int OnDisplay::CatchInTrace(std::vector<uint32_t>& shown, std::string& chance) {
  if (!display->Pause(program)) {
    ADD_FAILURE() << "the program could not be paused";
    return 0;
  }
  const long presents = Counted() ? display->Presents() : -1;
  if (presents >= kTraceSegments) {
    chance = "the trace was over before it could be caught: ";
    chance += std::to_string(presents) + " presents";
    return 0;
  }
  if (presents > 0) {
    // The last frame may take a moment to reach the screen; with the program paused only the
    // window system moves it there, so the wait follows what the window shows. A pause that
    // falls between a present and its count shows the segment of a present not yet counted.
    const int counted = static_cast<int>(presents);
    const std::vector<uint32_t> expected = TracePicture(counted);
    const std::vector<uint32_t> uncounted =
        counted + 1 < kTraceSegments ? TracePicture(counted + 1) : expected;
    const auto settled = [&] {
      shown = display->Grab();
      return shown == expected || shown == uncounted;
    };
    const auto moving = [&] { return WhitePixels(shown); };
    if (PollUntilOrNoProgressFor(kStillCeiling, settled, moving)) {
      return shown == expected ? counted : counted + 1;
    }
    ADD_FAILURE() << "after " << presents << " presents the window shows another picture: "
                  << DescribeDifference(shown, expected, kScreenWidth);
    return 0;
  }
  if (!Counted()) {
    shown = display->Grab();
    const int segments = TraceSegmentsShown(shown);
    if (segments >= kTraceSegments) {
      chance = "the trace was over before it could be caught";
      return 0;
    }
    if (segments > 0) return segments;
  }
  display->Resume(program);
  return -1;
}

int OnDisplay::PauseMidTrace(std::string& chance) {
  // Where frames are counted, Open has waited for the first: the program is paused only in its
  // trace, never in SDL2's start-up. Elsewhere the wait ends at the first segment shown, so up to
  // then the processor time the program used while let go on shows its start-up going on.
  std::vector<uint32_t> shown;
  int caught = -1;
  watch->Await([&] { return (caught = CatchInTrace(shown, chance)) >= 0; });
  if (caught >= 0) return caught;
  ADD_FAILURE() << "never caught in the trace; program " << Seen() << "; the last picture: "
                << DescribeDifference(shown, TracePicture(1), kScreenWidth);
  return 0;
}

std::string OnDisplay::AwaitFinishedTrace(std::function<std::vector<uint32_t>()> grab) {
  if (!grab) grab = [this] { return display->Grab(); };
  const std::vector<uint32_t> finished = TracePicture();
  std::vector<uint32_t> shown;
  const auto showsFinished = [&] { return (shown = grab()) == finished; };
  const auto shownSoFar = [&] { return WhitePixels(shown); };
  watch->AwaitInTrace(kTraceSegments, showsFinished, kGrabStep, shownSoFar);
  return DescribeDifference(shown, finished, kScreenWidth);
}

bool OnDisplay::AwaitEnd() { return watch->AwaitEnd(); }

std::string OnDisplay::AwaitEndInStartUp() {
  CProgramWatch startUp(program);
  return startUp.AwaitEnd() ? "" : startUp.Seen();
}

bool OnDisplay::AwaitTraceThenEnd() {
  const auto shownSoFar = [this] { return WhitePixels(display->Grab()); };
  return watch->AwaitEnd(shownSoFar, Counted() ? milliseconds(5) : kGrabStep);
}

milliseconds OnDisplay::SinceStart() const {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - started);
}

void OnDisplay::TryWhileByChance(const std::function<void(std::string& chance)>& attempt) {
  std::string chance;
  for (int tried = 1; tried <= kTries; ++tried) {
    chance.clear();
    attempt(chance);
    if (chance.empty() || IsSkipped() || HasFailure()) return;
    std::cerr << shownOn->name << ": " << chance << ", not the program; "
              << (tried < kTries ? "trying again\n" : "giving up\n");
    program = CChild();
    display->Stop();
  }
  OVALITH_UNAVAILABLE(std::string(shownOn->name) + ": each of " + std::to_string(kTries) +
                      " tries ended by chance, not the program; the last: " + chance);
}

std::string OnDisplay::ServerKilledItsExit() {
  if (shownOn->serverCanKillItsExit && program.Outcome() == "signal 9") {
    return "its server killed the process as it exited";
  }
  return "";
}

void OnDisplay::ExpectEnd(const std::string& outcome, const std::string& output,
                          std::string& chance) {
  chance = ServerKilledItsExit();
  if (!chance.empty()) return;
  EXPECT_EQ(program.Outcome(), outcome);
  EXPECT_EQ(program.output, output);
}

void OnDisplay::ExpectCleanEndOfClose(std::string& chance) {
  ASSERT_TRUE(AwaitTraceThenEnd()) << "after the close request: " << Seen();
  ExpectEnd("exit 0", "", chance);
}

void OnDisplay::ExpectFailingStart(const CDisplayKind& kind, const std::string& line,
                                   std::string& chance) {
  Launch(kind, {}, {"SDL_VIDEODRIVER=bogus"});
  if (IsSkipped() || HasFatalFailure()) return;
  // For as long as the start goes on: a browser's can take minutes on two loaded cores.
  ASSERT_EQ(AwaitEndInStartUp(), "") << "no exit";
  ExpectEnd("exit 1", line, chance);
}
