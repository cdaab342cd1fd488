#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "support/child.h"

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
  CProgramWatch(CChild& watched, std::function<long()> framesSoFar,
                std::chrono::milliseconds stillCeiling);

  // Until `done` holds, the program ends or stands still: no new frame and, before the first,
  // no processor time used. True if `done` held. Progress is read after each `done`, so one that
  // pauses the program and lets it go on again is followed by what it used in between.
  bool Await(const std::function<bool()>& done,
             std::chrono::milliseconds step = std::chrono::milliseconds(5));
  // Until `done` holds or the program ends, following its frames only, and only up to the end
  // of its trace, `traceFrames`: in the wait loop a frame is no sign that anything asked of it
  // goes on, and the count is no longer asked for: a page that is closing cannot answer. Where
  // frames are not counted, `shownSoFar`, where given, reads the trace's progress off the
  // window instead, so that a slow trace is followed as it goes on; without it the ceiling is
  // fixed.
  bool AwaitInTrace(long traceFrames, const std::function<bool()>& done,
                    std::chrono::milliseconds step = std::chrono::milliseconds(5),
                    const std::function<long long()>& shownSoFar = nullptr);
  // Until the program has presented at least `frames` frames.
  bool AwaitPresentsAtLeast(long frames);
  long Presents();

  // What the last wait saw: "exit N" or "signal N" once the program ended; otherwise "still
  // running" and how long it has been since its last frame or, before the first, since it last
  // used processor time.
  std::string Seen();

 private:
  // The frames presented, and before the first, the processor time used; updates the moments
  // either last changed.
  long long Progress();

  CChild& program;
  std::function<long()> presents;
  std::chrono::milliseconds ceiling;
  long lastPresents = 0;
  long long lastTicks = -1;
  std::chrono::steady_clock::time_point lastFrameAt;
  std::chrono::steady_clock::time_point lastTickAt;
};
