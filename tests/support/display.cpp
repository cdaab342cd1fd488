#include "support/display.h"

#include "support/sway_display.h"

const std::vector<CDisplayKind>& DisplayKinds() {
  static const std::vector<CDisplayKind> kinds = {
      {"Xvfb", MakeXvfbDisplay},
      {"Sway", MakeSwayDisplay},
      {"Wine", MakeWineDisplay},
  };
  return kinds;
}
