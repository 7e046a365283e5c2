// Colour words of the player core: 32-bit 0xRRGGBBAA, red in the top byte,
// alpha in the low byte; image pixels hold them premultiplied by alpha.
#pragma once

#include <cstdint>

inline constexpr uint32_t ddColor_make(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (r << 24) | (g << 16) | (b << 8) | a;
}
inline constexpr uint32_t ddColor_red(uint32_t c) { return c >> 24; }
inline constexpr uint32_t ddColor_green(uint32_t c) { return (c >> 16) & 0xFF; }
inline constexpr uint32_t ddColor_blue(uint32_t c) { return (c >> 8) & 0xFF; }
inline constexpr uint32_t ddColor_alpha(uint32_t c) { return c & 0xFF; }

// The weight operation of every colour blend: each channel scaled by w/256
// (w from 0 to 256). Weight 255 keeps the colour exactly, so that a fully
// covered pixel of an opaque fill is not darkened by the >> 8.
inline constexpr uint32_t ddColor_scale(uint32_t c, uint32_t w) {
  if (w == 255) return c;
  return ddColor_make(ddColor_red(c) * w >> 8, ddColor_green(c) * w >> 8, ddColor_blue(c) * w >> 8,
                      ddColor_alpha(c) * w >> 8);
}


// The straight colour c premultiplied by its own alpha, as fills are drawn:
// red, green and blue scaled by the alpha, and the alpha byte itself
// becoming alpha * 255 >> 8; an opaque colour stays as it is.
inline constexpr uint32_t ddColor_premultiply(uint32_t c) { return ddColor_scale(c | 0xFF, ddColor_alpha(c)); }
