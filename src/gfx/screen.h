#pragma once

#include "gfx/color.h"
#include "gfx/pixel_index.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The window with its renderer and, once CreateBuffer has run, a texture and a software frame
// buffer of width x height pixels, row by row from the top with no gap between rows. Without a
// buffer the screen is in direct mode and Clear goes straight to the renderer.
class CScreen {
 public:
  int width = 0;
  int height = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  CColor* pixels = nullptr;

  void Init(const char* title, int screenWidth, int screenHeight);
  void CreateBuffer();
  void Clear(CColor color);
  void Present();
  void Close();

  int Index(int x, int y) const { return PixelIndex(x, y, width); }
  void SetPixel(int x, int y, CColor color) { pixels[Index(x, y)] = color; }
  CColor GetPixel(int x, int y) const { return pixels[Index(x, y)]; }
};

extern CScreen screen;
