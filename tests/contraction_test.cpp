#include <gtest/gtest.h>

#include "support/contraction_probe.h"
#include "support/unavailable.h"

namespace {

// (1 + 2^-30)(1 - 2^-30) is 1 - 2^-60, which rounds to 1 on its own, so subtracting 1 then gives
// 0; a fused multiply-add rounds once, at the end, and gives -2^-60. The inputs are volatile, so
// no compiler can fold the sum away. The control, built with contraction allowed, shows that
// this target fuses at all, and so that the program's flags are what keeps its sources from it.
TEST(FloatingPoint, ProgramSourcesRoundEachProductOnItsOwn) {
  volatile double a = 1 + 0x1p-30;
  volatile double b = 1 - 0x1p-30;
  volatile double c = -1;
  if (ProductPlusSumContracted(a, b, c) != -0x1p-60) {
    OVALITH_UNAVAILABLE("this target has no fused multiply-add, so nothing can show contraction");
  }
  EXPECT_EQ(ProductPlusSum(a, b, c), 0.0)
      << "the program's sources are built with floating-point contraction";
}

}  // namespace
