#pragma once

#include <cstdint>

// Events, the frame pause and a stopwatch, all through the SDL2 facade.
class CSystem {
 public:
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  bool quit = false;
  uint64_t timerStart = 0;

  // Takes at most one event, so a backlog drains at one event per frame.
  void Poll();
  bool QuitRequested() const { return quit; }
  void Delay(uint32_t ms);
  // Lets SDL2 answer the window system's liveness checks (X11's _NET_WM_PING, Windows' message
  // queue, Wayland's ping) while no event is read: whatever arrives stays queued for Poll.
  void KeepAlive();
  void StartTimer();
  float ElapsedMs() const;
};

// Milliseconds in `counts` ticks of a counter running at `frequency` ticks per second. The count
// is rounded to single precision first, so long intervals keep about seven significant digits.
float CountsToMs(uint64_t counts, uint64_t frequency);

extern CSystem sys;
