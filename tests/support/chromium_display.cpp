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

std::unique_ptr<CDisplay> MakeChromiumDisplay() { return std::make_unique<CChromiumDisplay>(); }
