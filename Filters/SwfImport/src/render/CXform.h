// Colour transforms of the player core: multipliers with 8 fraction bits
// (256 = 1.0) and add terms on the 0 to 255 scale. A transform equal to
// ddEmptyCXform is no transform at all: every operation and the span
// rasterers skip the per-pixel work for it.
#pragma once

#include <cstdint>

struct _ddCXform {
  int16_t rMult, gMult, bMult, aMult, rAdd, gAdd, bAdd, aAdd;
};

inline constexpr _ddCXform ddEmptyCXform{256, 256, 256, 256, 0, 0, 0, 0};

_ddCXform dd_makeCXform(int16_t rMult, int16_t gMult, int16_t bMult, int16_t aMult, int16_t rAdd, int16_t gAdd,
                        int16_t bAdd, int16_t aAdd);
bool ddCXform_equals(_ddCXform cx1, _ddCXform cx2);
bool ddCXform_isIdentity(_ddCXform cx);
// The transform of a child (own) under its parent's; terms that leave the
// 16-bit range saturate.
_ddCXform ddCXform_compose(_ddCXform parent, _ddCXform own);
// colour is a straight (not premultiplied) colour word.
uint32_t ddCXform_apply(_ddCXform cx, uint32_t colour);
// pixel is premultiplied; so is the result.
uint32_t ddCXform_applyPremultiplied(_ddCXform cx, uint32_t pixel);
