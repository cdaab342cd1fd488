#include "support/display.h"

const std::vector<CDisplayKind>& DisplayKinds() {
  static const std::vector<CDisplayKind> kinds = {
      {"Xvfb", MakeXvfbDisplay},
      {"Wine", MakeWineDisplay},
  };
  return kinds;
}
