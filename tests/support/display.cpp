#include "support/display.h"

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
    std::vector<CDisplayKind> all = {Arm64Kind()};
#else
    std::vector<CDisplayKind> all = {XvfbKind(), SwayKind()};
#endif
    if (*OVALITH_WINDOWS_EXE != '\0') all.push_back(WineKind());
    if (*OVALITH_WEB_DIR != '\0') all.push_back(ChromiumKind());
    if (*OVALITH_WEB_DIR != '\0') all.push_back(FirefoxKind());
    return all;
  }();
  return kinds;
}
