#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/display.h"

// The cases of one display kind, by its name: `cases` of that kind where this build has it (see
// DisplayKinds()), none where it does not.
template <typename Case>
std::vector<Case> CasesOfKind(const char* name, std::vector<Case> (*cases)(const CDisplayKind&)) {
  for (const CDisplayKind& kind : DisplayKinds()) {
    if (std::strcmp(kind.name, name) == 0) return cases(kind);
  }
  return {};
}

// The one case of a suite whose cases are the kinds themselves.
inline std::vector<CDisplayKind> TheKind(const CDisplayKind& kind) { return {kind}; }
inline std::string KindName(const ::testing::TestParamInfo<CDisplayKind>& param) {
  return param.param.name;
}

// Instantiates the parameterized suite once for each kind of display, under the kind's name
// ("Xvfb/CloseRequest.EndsTheProgramWithStatusZeroOnlyAfterTheTrace/SigtermDuringWait"), from
// `cases`, a function from a kind to the suite's cases on it (none where the kind takes no
// part), each named by `name`. Every test of a kind so starts with the kind's name, which gives
// it its label (tests/CMakeLists.txt). Each kind is listed here once, beside DisplayKinds().
#define OVALITH_INSTANTIATE_FOR_EACH_KIND(suite, cases, name) \
  OVALITH_INSTANTIATE_FOR_KIND(Xvfb, suite, cases, name);     \
  OVALITH_INSTANTIATE_FOR_KIND(Sway, suite, cases, name);     \
  OVALITH_INSTANTIATE_FOR_KIND(Wine, suite, cases, name);     \
  OVALITH_INSTANTIATE_FOR_KIND(Arm64, suite, cases, name);    \
  OVALITH_INSTANTIATE_FOR_KIND(Chromium, suite, cases, name); \
  OVALITH_INSTANTIATE_FOR_KIND(Firefox, suite, cases, name)

#define OVALITH_INSTANTIATE_FOR_KIND(kind, suite, cases, name) \
  INSTANTIATE_TEST_SUITE_P(kind, suite, ::testing::ValuesIn(CasesOfKind(#kind, cases)), name)
