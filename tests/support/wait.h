#pragma once

#include <chrono>
#include <functional>

// The one wait of the suite. Calls `done` every `step` until it returns true (then true), or
// until `ceiling` has passed since `progress` last changed its value (then false): a slow
// machine only takes longer, a stalled one fails within the ceiling. `progress` reads any sign
// that what is waited on moves (frames presented, processor time used); without one the
// ceiling is fixed from the start.
bool PollUntilOrNoProgressFor(std::chrono::milliseconds ceiling, const std::function<bool()>& done,
                              const std::function<long long()>& progress = nullptr,
                              std::chrono::milliseconds step = std::chrono::milliseconds(5));
