/*
 * Polls a condition against a deadline that is pushed back whenever a progress reading differs
 * from the last one.
 */
#include "support/wait.h"

#include <thread>

bool PollUntilOrNoProgressFor(std::chrono::milliseconds ceiling, const std::function<bool()>& done,
                              const std::function<long long()>& progress,
                              std::chrono::milliseconds step) {
  using Clock = std::chrono::steady_clock;
  long long seen = progress ? progress() : 0;
  auto deadline = Clock::now() + ceiling;
  while (!done()) {
    const long long now = progress ? progress() : seen;
    if (now != seen) {
      seen = now;
      deadline = Clock::now() + ceiling;
    }
    // Checked after done(), so even a zero ceiling tests the condition once.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}
