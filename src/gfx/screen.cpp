#include "gfx/screen.h"

#include <algorithm>

#include "platform/sdl.h"

CScreen screen;

namespace {
size_t PixelCount(const CScreen& s) {
  return static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
}
}  // namespace

void CScreen::Init(const char* title, int screenWidth, int screenHeight) {
  sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
  width = screenWidth;
  height = screenHeight;
  window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_SHOWN);
  renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

// The buffer starts as 0x00000000 (black, alpha 0), not as the default opaque black, until the
// first Clear.
void CScreen::CreateBuffer() {
  texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                              height);
  pixels = new CColor[PixelCount(*this)];
  std::fill(pixels, pixels + PixelCount(*this), CColor(0u));
}

void CScreen::Clear(CColor color) {
  if (pixels == nullptr) {
    sdl.SetRenderDrawColor(renderer, color.Red(), color.Green(), color.Blue(), color.Alpha());
    sdl.RenderClear(renderer);
    return;
  }
  std::fill(pixels, pixels + PixelCount(*this), color);
}

// The whole buffer is uploaded every time, whether or not anything changed since the last frame.
void CScreen::Present() {
  if (pixels != nullptr) {
    sdl.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
    sdl.RenderCopy(renderer, texture, nullptr, nullptr);
  }
  sdl.RenderPresent(renderer);
}

void CScreen::Close() {
  if (pixels != nullptr) {
    delete[] pixels;
    pixels = nullptr;
    sdl.DestroyTexture(texture);
    texture = nullptr;
  }
  sdl.DestroyRenderer(renderer);
  sdl.DestroyWindow(window);
  sdl.Quit();
}
