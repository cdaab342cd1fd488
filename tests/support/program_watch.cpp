/*
 * Follows a child program by polling it. The waits pass PollUntilOrNoProgressFor two callbacks,
 * one that says whether to stop and one that gives a number standing for the program's progress.
 * That number comes from Progress(), or from the window where frames are not counted, and the
 * moments Progress() records are what Seen() later reports.
 */
#include "support/program_watch.h"

#include <algorithm>
#include <string>
#include <utility>

#include "support/wait.h"

using Clock = std::chrono::steady_clock;

CProgramWatch::CProgramWatch(CChild& watched, std::function<long()> framesSoFar,
                             std::chrono::milliseconds stillCeiling)
    : program(watched),
      presents(std::move(framesSoFar)),
      ceiling(stillCeiling),
      lastFrameAt(Clock::now()),
      lastTickAt(Clock::now()) {}

// The -1 never exceeds lastPresents, which starts at 0, so a program without a frame count stays
// on processor time.
long CProgramWatch::Presents() { return presents ? presents() : -1; }

long long CProgramWatch::Progress() {
  const long frames = Presents();
  if (frames > lastPresents) {
    lastPresents = frames;
    lastFrameAt = Clock::now();
  }
  if (lastPresents > 0) return lastPresents;
  const long long ticks = program.ProcessorTicks();
  if (ticks > lastTicks) {
    lastTicks = ticks;
    lastTickAt = Clock::now();
  }
  // Frames give positive numbers and ticks negative ones, so the two cannot be mistaken for each
  // other: 250 ticks give -251, and the first frame then gives 1.
  return -1 - lastTicks;
}

bool CProgramWatch::Await(const std::function<bool()>& done, std::chrono::milliseconds step) {
  bool held = false;
  // The loop also stops when the program ends, so `held` keeps apart which of the two it was;
  // `done` is asked first and wins if both are true.
  PollUntilOrNoProgressFor(
      ceiling, [&] { return (held = done()) || !program.Running(); }, [this] { return Progress(); },
      step);
  return held;
}

long long CProgramWatch::ProgressInTrace(long traceFrames,
                                         const std::function<long long()>& shownSoFar) {
  if (!presents && shownSoFar) return shownSoFar();
  // Once the count has reached the trace's end the number stays fixed, which lets the ceiling run
  // out.
  if (lastPresents >= traceFrames) return traceFrames;
  return Progress();
}

bool CProgramWatch::AwaitInTrace(long traceFrames, const std::function<bool()>& done,
                                 std::chrono::milliseconds step,
                                 const std::function<long long()>& shownSoFar) {
  bool held = false;
  PollUntilOrNoProgressFor(
      ceiling, [&] { return (held = done()) || !program.Running(); },
      [&] { return ProgressInTrace(traceFrames, shownSoFar); }, step);
  return held;
}

bool CProgramWatch::AwaitEnd(const std::function<long long()>& shownSoFar,
                             std::chrono::milliseconds step) {
  const auto ended = [this] { return !program.Running(); };
  AwaitInTrace(kTraceSegments, ended, step, shownSoFar);
  return !program.Running();
}

bool CProgramWatch::AwaitPresentsAtLeast(long frames) {
  return Await([&] { return Presents() >= frames; });
}

bool CProgramWatch::AwaitProcessorTicksMore(long long ticks) {
  const long long target = program.ProcessorTicks() + ticks;
  return Await([&] { return program.ProcessorTicks() >= target; });
}

std::string CProgramWatch::Seen() {
  std::string status = program.Outcome();
  if (status != "still running") return status;
  Progress();
  const auto seconds = [](Clock::time_point since) {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count());
  };
  if (lastPresents > 0) {
    return status + ", " + seconds(lastFrameAt) + " s since its last frame (" +
           std::to_string(lastPresents) + " presented)";
  }
  return status + (presents ? ", no frame presented, " : ", ") + seconds(lastTickAt) +
         " s since it last used processor time";
}
