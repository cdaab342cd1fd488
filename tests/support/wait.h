#pragma once

#include <chrono>
#include <functional>

// How long anything waited on may stand still before the wait gives up: under memcheck or qemu on
// two loaded cores a frame can take half a second, and a start-up minutes.
constexpr std::chrono::milliseconds kStillCeiling(120000);

// The one wait of the suite. Calls `done` every `step` until it returns true (then true), or
// until `ceiling` has passed since `progress` last changed its value (then false): a slow
// machine only takes longer, a stalled one fails within the ceiling. `progress` reads any sign
// that what is waited on moves (frames presented, processor time used); without one the
// ceiling is fixed from the start.
bool PollUntilOrNoProgressFor(std::chrono::milliseconds ceiling, const std::function<bool()>& done,
                              const std::function<long long()>& progress = nullptr,
                              std::chrono::milliseconds step = std::chrono::milliseconds(5));
