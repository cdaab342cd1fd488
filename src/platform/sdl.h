#pragma once

#include <SDL.h>

#include <cstdint>

// The program's only door to SDL2: one method per wrapped function, arguments passed through
// unchanged. Calls that can fail are checked here, and a failure ends the process with
// "Error in <label> : <SDL2's error text>" on stdout and status 1, so callers never test results.
class CSDL {
 public:
  void Init(uint32_t flags);
  SDL_Window* CreateWindow(const char* title, int x, int y, int width, int height, uint32_t flags);
  void DestroyWindow(SDL_Window* window);
  SDL_Renderer* CreateRenderer(SDL_Window* window, int index, uint32_t flags);
  void DestroyRenderer(SDL_Renderer* renderer);
  void Quit();
  void Delay(uint32_t ms);
  int PollEvent(SDL_Event* event);
  void PumpEvents();
  void SetRenderDrawColor(SDL_Renderer* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void RenderClear(SDL_Renderer* renderer);
  void RenderPresent(SDL_Renderer* renderer);
  SDL_Texture* CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int width,
                             int height);
  void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
  void DestroyTexture(SDL_Texture* texture);
  void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                  const SDL_Rect* destination);
  uint64_t GetPerformanceCounter();
  uint64_t GetPerformanceFrequency();

 private:
  // Nothing is released on this path: the process is ending and SDL2's state may be broken.
  [[noreturn]] static void Fail(const char* label);
};

extern CSDL sdl;
