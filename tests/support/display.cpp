#include "support/display.h"

#include "support/sway_display.h"

const std::vector<CDisplayKind>& DisplayKinds() {
  static const std::vector<CDisplayKind> kinds = {
      {"Xvfb", MakeXvfbDisplay},
      {"Sway", MakeSwayDisplay},
      {"Wine", MakeWineDisplay},
#ifdef OVALITH_QEMU
      {"Arm64", MakeArm64Display},
#endif
  };
  return kinds;
}
