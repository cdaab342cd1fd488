/*
 * Supplies the display kind that runs the program in Chromium. CBrowserDisplay does the work; the
 * class here adds the browser's name and executable path, the same pair BrowserUnavailable checks.
 */
#include <memory>

#include "support/browser_display.h"

namespace {

// Debian's Chromium, headless, WebGL on SwiftShader.
class CChromiumDisplay : public CBrowserDisplay {
 protected:
  const char* Browser() const override { return "chromium"; }
  const char* Executable() const override { return CHROMIUM_EXE; }
};

}  // namespace

CDisplayKind ChromiumKind() {
  // The fields are filled by position, so their order must follow CDisplayKind's.
  return {"Chromium",
          [] { return std::unique_ptr<CDisplay>(std::make_unique<CChromiumDisplay>()); },
          [] { return BrowserUnavailable("chromium", CHROMIUM_EXE); },
          /*receivesPosixSignals=*/false,
          /*countsPresents=*/true,
          /*killsServer=*/false,
          /*exitCanHangInXlib=*/false,
          /*serverCanKillItsExit=*/false,
          /*pings=*/false,
          /*newLine=*/"\n",
          [] { return std::unique_ptr<CBrowserDisplay>(std::make_unique<CChromiumDisplay>()); },
          /*endingsAfterServerLoss=*/{}};
}
