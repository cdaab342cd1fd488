#include <memory>
#include <string>

#include "support/browser_display.h"
#include "support/xserver.h"

namespace {

// Debian's Firefox ESR, with a window on an Xvfb of its own: headless, it has no WebGL here.
class CFirefoxDisplay : public CBrowserDisplay {
 public:
  ~CFirefoxDisplay() override { Stop(); }
  bool Start() override { return server.Start() && CBrowserDisplay::Start(); }
  void Stop() override {
    CBrowserDisplay::Stop();
    server.Stop();
  }

 protected:
  const char* Browser() const override { return "firefox"; }
  const char* Executable() const override { return FIREFOX_EXE; }
  std::vector<std::string> BrowserEnvironment() override {
    return {"DISPLAY=" + server.DisplayName()};
  }

 private:
  CXServer server;
};

}  // namespace

// Firefox needs its X server as much as the page does.
CDisplayKind FirefoxKind() {
  return {"Firefox",
          [] { return std::unique_ptr<CDisplay>(std::make_unique<CFirefoxDisplay>()); },
          [] {
            const std::string browser = BrowserUnavailable("firefox", FIREFOX_EXE);
            return browser.empty() ? XvfbUnavailable() : browser;
          },
          /*receivesPosixSignals=*/false,
          /*countsPresents=*/true,
          /*killsServer=*/false,
          /*exitCanHangInXlib=*/false,
          /*serverCanKillItsExit=*/false,
          /*pings=*/false,
          /*newLine=*/"\n",
          [] { return std::unique_ptr<CBrowserDisplay>(std::make_unique<CFirefoxDisplay>()); },
          /*endingsAfterServerLoss=*/{}};
}
