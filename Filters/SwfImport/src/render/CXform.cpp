// Colour-transform operations of the player core.

#include "CXform.h"

#include <algorithm>

#include "Color.h"

namespace {

int16_t saturate16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

uint32_t transformChannel(uint32_t v, int16_t mult, int16_t add) {
  return static_cast<uint32_t>(std::clamp(add + ((mult * static_cast<int32_t>(v)) >> 8), 0, 255));
}

uint32_t transformColour(_ddCXform cx, uint32_t c) {
  return ddColor_make(transformChannel(ddColor_red(c), cx.rMult, cx.rAdd),
                      transformChannel(ddColor_green(c), cx.gMult, cx.gAdd),
                      transformChannel(ddColor_blue(c), cx.bMult, cx.bAdd),
                      transformChannel(ddColor_alpha(c), cx.aMult, cx.aAdd));
}

}  // namespace

_ddCXform dd_makeCXform(int16_t rMult, int16_t gMult, int16_t bMult, int16_t aMult, int16_t rAdd, int16_t gAdd,
                        int16_t bAdd, int16_t aAdd) {
  return _ddCXform{rMult, gMult, bMult, aMult, rAdd, gAdd, bAdd, aAdd};
}

bool ddCXform_equals(_ddCXform cx1, _ddCXform cx2) {
  return cx1.rMult == cx2.rMult && cx1.gMult == cx2.gMult && cx1.bMult == cx2.bMult && cx1.aMult == cx2.aMult &&
         cx1.rAdd == cx2.rAdd && cx1.gAdd == cx2.gAdd && cx1.bAdd == cx2.bAdd && cx1.aAdd == cx2.aAdd;
}

bool ddCXform_isIdentity(_ddCXform cx) { return ddCXform_equals(cx, ddEmptyCXform); }

_ddCXform ddCXform_compose(_ddCXform parent, _ddCXform own) {
  if (ddCXform_isIdentity(own)) return parent;
  if (ddCXform_isIdentity(parent)) return own;
  const auto mult = [](int16_t p, int16_t o) { return saturate16((p * o) >> 8); };
  const auto add = [](int16_t p, int16_t o) { return saturate16(p + o); };
  return _ddCXform{mult(parent.rMult, own.rMult), mult(parent.gMult, own.gMult), mult(parent.bMult, own.bMult),
                   mult(parent.aMult, own.aMult), add(parent.rAdd, own.rAdd),    add(parent.gAdd, own.gAdd),
                   add(parent.bAdd, own.bAdd),    add(parent.aAdd, own.aAdd)};
}

uint32_t ddCXform_apply(_ddCXform cx, uint32_t colour) {
  return ddCXform_isIdentity(cx) ? colour : transformColour(cx, colour);
}

uint32_t ddCXform_applyPremultiplied(_ddCXform cx, uint32_t pixel) {
  if (ddCXform_isIdentity(cx)) return pixel;
  const uint32_t t = transformColour(cx, pixel);
  const uint32_t alpha = ddColor_alpha(t);
  if (alpha == 0) return 0;
  return ddColor_scale(t | 0xFF, alpha);
}
