#include "support/display.h"

#include "support/sway_display.h"

bool CDisplay::Pause(CChild& program) { return program.Pause(); }

bool CDisplay::Resume(CChild& program) {
  program.Resume();
  return true;
}

// The Windows build is a kind of its own only where the build was given one to test, and the
// browsers only where it was given a web build. A build for aarch64 has no native kind: its
// program runs here only through qemu-user.
const std::vector<CDisplayKind>& DisplayKinds() {
  static const std::vector<CDisplayKind> kinds = [] {
#ifdef OVALITH_QEMU
    std::vector<CDisplayKind> all = {{"Arm64", MakeArm64Display}};
#else
    std::vector<CDisplayKind> all = {{"Xvfb", MakeXvfbDisplay}, {"Sway", MakeSwayDisplay}};
#endif
    if (*OVALITH_WINDOWS_EXE != '\0') all.push_back({"Wine", MakeWineDisplay});
    if (*OVALITH_WEB_DIR != '\0') all.push_back({"Chromium", MakeChromiumDisplay});
    if (*OVALITH_WEB_DIR != '\0') all.push_back({"Firefox", MakeFirefoxDisplay});
    return all;
  }();
  return kinds;
}
