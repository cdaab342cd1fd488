#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "support/child.h"
#include "support/trace.h"
#include "support/wait.h"

// A running program seen from outside, as every wait on it follows it: the frames it has
// presented, where they can be counted, and the processor time it has used, which shows a slow
// start-up going on, under emulation or memcheck, before anything else does. A wait ends when
// its condition holds or the program ends, and gives up only once the program has stood still
// for the ceiling: under memcheck or qemu on two loaded cores a frame can take half a second,
// so a fixed ceiling on a whole run would judge speed.
class CProgramWatch {
 public:
  // `framesSoFar` counts the frames presented so far; null where they cannot be counted. A wait
  // gives up once the program has stood still for `stillCeiling`.
  explicit CProgramWatch(CChild& watched, std::function<long()> framesSoFar = nullptr,
                         std::chrono::milliseconds stillCeiling = kStillCeiling);

  // Until `done` holds, the program ends or stands still: no new frame and, before the first,
  // no processor time used. True if `done` held. Progress is read after each `done`, so one that
  // pauses the program and lets it go on again is followed by what it used in between.
  bool Await(const std::function<bool()>& done,
             std::chrono::milliseconds step = std::chrono::milliseconds(5));
  // Until `done` holds or the program ends, following its frames only up to the end of its
  // trace, `traceFrames`: in the wait loop a frame is no sign that anything asked of it goes
  // on, and the count is no longer asked for: a page that is closing cannot answer. Where
  // frames are not counted, `shownSoFar`, where given, reads the trace's progress off the
  // window instead, so that a slow trace is followed as it goes on. Before the first frame, and
  // where neither is given, the program's processor time is followed.
  bool AwaitInTrace(long traceFrames, const std::function<bool()>& done,
                    std::chrono::milliseconds step = std::chrono::milliseconds(5),
                    const std::function<long long()>& shownSoFar = nullptr);
  // Until the program has presented at least `frames` frames.
  bool AwaitPresentsAtLeast(long frames);
  // Until the program has used `ticks` more clock ticks of processor time than it had: where
  // frames are not counted, what shows that a program goes on running. False if it ended or
  // stood still first.
  bool AwaitProcessorTicksMore(long long ticks);
  // The one wait for the program's end, true once it has ended. It follows the program as
  // AwaitInTrace does over the whole trace: its frames, or what `shownSoFar` reads off the
  // window, and before its first frame, or where neither is given, its processor time. The end
  // is read once more after the wait: the program can end between the wait's two looks at it.
  bool AwaitEnd(const std::function<long long()>& shownSoFar = nullptr,
                std::chrono::milliseconds step = std::chrono::milliseconds(5));
  long Presents();

  // What the last wait saw: "exit N" or "signal N" once the program ended; otherwise "still
  // running" and how long it has been since its last frame or, before the first, since it last
  // used processor time.
  std::string Seen();

 private:
  // The frames presented, and before the first, the processor time used; updates the moments
  // either last changed.
  long long Progress();
  // Progress as far as the trace's `traceFrames`: past them a frame is no sign that anything
  // asked of the program goes on.
  long long ProgressInTrace(long traceFrames, const std::function<long long()>& shownSoFar);

  CChild& program;
  std::function<long()> presents;
  std::chrono::milliseconds ceiling;
  long lastPresents = 0;
  long long lastTicks = -1;
  std::chrono::steady_clock::time_point lastFrameAt;
  std::chrono::steady_clock::time_point lastTickAt;
};
