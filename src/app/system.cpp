#include "app/system.h"

#include "platform/sdl.h"

CSystem sys;

void CSystem::Poll() {
  SDL_Event event;
  if (sdl.PollEvent(&event) == 0) return;
  if (event.type == SDL_QUIT) {
    quit = true;
  } else if (event.type == SDL_MOUSEMOTION) {
    mouseX = event.motion.x;
    mouseY = event.motion.y;
  }
}

void CSystem::Delay(uint32_t ms) { sdl.Delay(ms); }

void CSystem::KeepAlive() { sdl.PumpEvents(); }

void CSystem::StartTimer() { timerStart = sdl.GetPerformanceCounter(); }

float CSystem::ElapsedMs() const {
  return CountsToMs(sdl.GetPerformanceCounter() - timerStart, sdl.GetPerformanceFrequency());
}

// The product with 1000 is exact in double precision, so the only roundings are the count's to
// single precision and the quotient's.
float CountsToMs(uint64_t counts, uint64_t frequency) {
  const double singleCounts = static_cast<float>(counts);
  return static_cast<float>(singleCounts * 1000.0 / static_cast<double>(frequency));
}
