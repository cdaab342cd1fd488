// SDL_main.h lets SDL2 take over the entry point where the platform needs it (Windows), and
// does nothing elsewhere.
#include <SDL_main.h>

#include "app/system.h"
#include "gfx/color.h"
#include "gfx/screen.h"

namespace {
constexpr const char* kTitle = "Ovalith";
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kFramePauseMs = 20;
constexpr CColor kBackground(0, 0, 0, 255);
}  // namespace

// The command line is accepted and ignored.
int main(int /*argc*/, char* /*argv*/[]) {
  screen.Init(kTitle, kWidth, kHeight);
  screen.CreateBuffer();
  screen.Clear(kBackground);

  // The test comes first and the event is read last, so at least one frame is shown after the
  // drawing, and a quit request is acted on at the first test after the Poll that read it.
  while (!sys.QuitRequested()) {
    screen.Present();
    sys.Delay(kFramePauseMs);
    sys.Poll();
  }

  screen.Close();
  return 0;
}
