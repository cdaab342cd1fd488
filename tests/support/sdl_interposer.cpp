#include "support/sdl_interposer.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// True when this call of `function` is the one OVALITH_FAIL names; counts only that function's
// calls.
bool FailsNow(const char* function, int& calls) {
  const char* armed = std::getenv(kFailVariable);
  if (armed == nullptr) return false;
  const char* at = std::strchr(armed, '@');
  if (at == nullptr) return false;
  if (std::string(armed, at) != function) return false;
  return ++calls == std::atoi(at + 1);
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Each wrapper keeps its own call count; a failure sets the error text the way SDL2 does, so
// SDL_GetError() reports it.
#define OVALITH_INJECT(function, failure, ...)                   \
  static int calls = 0;                                          \
  if (FailsNow(#function, calls)) {                              \
    SDL_SetError("%s", FailureText(#function).c_str());          \
    return failure;                                              \
  }                                                              \
  static const auto real = Real<decltype(&function)>(#function); \
  return real(__VA_ARGS__)

extern "C" {

int SDL_Init(Uint32 flags) { OVALITH_INJECT(SDL_Init, -1, flags); }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  OVALITH_INJECT(SDL_CreateWindow, nullptr, title, x, y, w, h, flags);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  OVALITH_INJECT(SDL_CreateRenderer, nullptr, window, index, flags);
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  OVALITH_INJECT(SDL_SetRenderDrawColor, -1, renderer, r, g, b, a);
}

int SDL_RenderClear(SDL_Renderer* renderer) { OVALITH_INJECT(SDL_RenderClear, -1, renderer); }

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  OVALITH_INJECT(SDL_CreateTexture, nullptr, renderer, format, access, w, h);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  OVALITH_INJECT(SDL_UpdateTexture, -1, texture, rect, pixels, pitch);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect) {
  OVALITH_INJECT(SDL_RenderCopy, -1, renderer, texture, srcrect, dstrect);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = Real<decltype(&SDL_RenderPresent)>("SDL_RenderPresent");
  real(renderer);
  static long presents = 0;
  static const char* path = std::getenv(kPresentsVariable);
  static const int fd = path == nullptr ? -1 : open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Fixed width, so that each count overwrites the last whole.
  char count[24];
  const int length = std::snprintf(count, sizeof count, "%20ld\n", ++presents);
  if (pwrite(fd, count, static_cast<size_t>(length), 0) != length) return;
}

}  // extern "C"
