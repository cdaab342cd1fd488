// SDL_main.h lets SDL2 take over the entry point where the platform needs it (Windows), and
// does nothing elsewhere.
#include <SDL_main.h>

#include "app/ellipse.h"
#include "app/system.h"
#include "gfx/color.h"
#include "gfx/line.h"
#include "gfx/screen.h"

namespace {
constexpr const char* kTitle = "Ovalith";
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kFramePauseMs = 20;
constexpr CColor kBackground(0, 0, 0, 255);
constexpr CColor kTraceColor(255, 255, 255, 255);
constexpr int kCentreX = 320;
constexpr int kCentreY = 240;
constexpr int kRadiusX = 200;
constexpr int kRadiusY = 100;
constexpr int kSegments = 360;  // one per degree
}  // namespace

// The command line is accepted and ignored.
int main(int /*argc*/, char* /*argv*/[]) {
  screen.Init(kTitle, kWidth, kHeight);
  screen.CreateBuffer();
  screen.Clear(kBackground);

  // One segment a frame, from the earlier vertex to the later one: ties between two pixels go
  // towards the end point, so the direction decides some of them. No event is read here; a close
  // request waits in the queue until the trace is done. Each frame still lets SDL2 answer the
  // desktop's liveness checks, or the desktop would take the window for a hung one.
  CPoint previous = EllipseVertex(0, kCentreX, kCentreY, kRadiusX, kRadiusY);
  for (int k = 1; k <= kSegments; ++k) {
    const CPoint current = EllipseVertex(k, kCentreX, kCentreY, kRadiusX, kRadiusY);
    DrawLine(previous.x, previous.y, current.x, current.y, kTraceColor);
    screen.Present();
    sys.Delay(kFramePauseMs);
    sys.KeepAlive();
    previous = current;
  }

  // The test comes first and the event is read last, so at least one frame is shown after the
  // trace, and a quit request is acted on at the first test after the Poll that read it.
  while (!sys.QuitRequested()) {
    screen.Present();
    sys.Delay(kFramePauseMs);
    sys.Poll();
  }

  screen.Close();
  return 0;
}
