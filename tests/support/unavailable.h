#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// CI sets CI=true; there a missing tool or build is a failure, never a skip.
inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Ends the current test function for a reason outside the code under test: a failure under CI,
// where everything the suite needs must be there, and a skip that says why elsewhere.
#define OVALITH_UNAVAILABLE(reason) \
  do {                              \
    if (!RunningInCi()) {           \
      GTEST_SKIP() << (reason);     \
    }                               \
    FAIL() << (reason);             \
  } while (false)
