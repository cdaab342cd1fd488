/*
 * Forwards calls to SDL2 and turns its two ways of reporting failure into one: a null pointer from
 * the creating functions and a non-zero status from the others both lead to Fail. Functions that
 * return nothing are passed on without a test, and the event poll and the counters hand their
 * result to the caller. The objects build on one another, a renderer on its window and a texture
 * on its renderer, so callers create them in that order and destroy them in reverse.
 */
#include "platform/sdl.h"

#include <cstdio>
#include <cstdlib>

CSDL sdl;

void CSDL::Fail(const char* label) {
  std::printf("Error in %s : %s\n", label, SDL_GetError());
  // std::exit flushes stdout, so the line above gets out even when stdout is a pipe or a file.
  std::exit(1);
}

void CSDL::Init(uint32_t flags) {
  if (SDL_Init(flags) != 0) Fail("CSDL::Init");
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int width, int height,
                               uint32_t flags) {
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  if (window == nullptr) Fail("CSDL::CreateWindow");
  return window;
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, uint32_t flags) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
  if (renderer == nullptr) Fail("CSDL::CreateRenderer");
  return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }

void CSDL::Quit() { SDL_Quit(); }

void CSDL::Delay(uint32_t ms) { SDL_Delay(ms); }

// Zero means an empty queue, not a failure, so it goes back to the caller.
int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }

void CSDL::PumpEvents() { SDL_PumpEvents(); }

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0) Fail("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer) {
  if (SDL_RenderClear(renderer) != 0) Fail("CSDL::RenderClear");
}

void CSDL::RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int width,
                                 int height) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, width, height);
  if (texture == nullptr) Fail("CSDL::CreateTexture");
  return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                         int pitch) {
  // The pitch is in bytes per row, not pixels: a 640-pixel row of 4-byte pixels gives 2560.
  if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) Fail("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                      const SDL_Rect* destination) {
  if (SDL_RenderCopy(renderer, texture, source, destination) != 0) Fail("CSDL::RenderCopy");
}

uint64_t CSDL::GetPerformanceCounter() { return SDL_GetPerformanceCounter(); }

uint64_t CSDL::GetPerformanceFrequency() { return SDL_GetPerformanceFrequency(); }
