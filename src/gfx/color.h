#pragma once

#include <cstdint>

// A pixel packed as 0xAARRGGBB: on a little-endian machine its bytes lie in memory as blue,
// green, red, alpha, the layout of SDL_PIXELFORMAT_ARGB8888, so a buffer of these goes to the
// texture without conversion.
struct CColor {
  uint32_t value;

  constexpr CColor() : value(0xFF000000u) {}
  constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
      : value(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | uint32_t{b}) {}
  constexpr explicit CColor(uint32_t packed) : value(packed) {}

  constexpr uint8_t Red() const { return static_cast<uint8_t>(value >> 16); }
  constexpr uint8_t Green() const { return static_cast<uint8_t>(value >> 8); }
  constexpr uint8_t Blue() const { return static_cast<uint8_t>(value); }
  constexpr uint8_t Alpha() const { return static_cast<uint8_t>(value >> 24); }
};

static_assert(sizeof(CColor) == 4, "a CColor is one 32-bit pixel");
