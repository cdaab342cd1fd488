#include <memory>

#include "support/display.h"
#include "support/xserver.h"

#ifdef OVALITH_QEMU
constexpr const char* kQemu = OVALITH_QEMU;
#else
constexpr const char* kQemu = "";
#endif

namespace {

std::unique_ptr<CDisplay> MakeOnQemu() { return MakeXvfbDisplayRunning({kQemu, OVALITH_EXE}); }

}  // namespace

// The arm64 build of the program on an Xvfb of the test's own, started through qemu-user by
// name, since binfmt_misc may not be there to run it by itself. qemu runs the program in the
// process it was started as, so the window carries that process's id; the interposer it
// preloads is the arm64 build's own; SIGTERM and SIGINT reach the program's own handlers once
// SDL2 has installed them, though qemu catches nearly every signal from the start.
CDisplayKind Arm64Kind() {
  return {"Arm64",
          MakeOnQemu,
          XvfbUnavailable,
          /*receivesPosixSignals=*/true,
          /*countsPresents=*/true,
          /*killsServer=*/true,
          /*exitCanHangInXlib=*/false,
          /*serverCanKillItsExit=*/false,
          /*pings=*/true,
          /*newLine=*/"\n",
          /*makeBrowser=*/nullptr,
          /*endingsAfterServerLoss=*/{"exit 1"}};
}
