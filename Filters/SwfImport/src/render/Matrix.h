// The affine matrix of the player core: a 22.10 fixed-point linear part
// (1024 = 1.0) and a translation in the units of the target space. Every
// product is formed in 64 bits and shifted right by 10 on its own, which
// rounds toward minus infinity, before the terms are added in 32 bits.
#pragma once

#include <cstdint>

struct _ddMatrix {
  int32_t a, b, c, d, dx, dy;
};

inline constexpr _ddMatrix ddIdentityMatrix{1024, 0, 0, 1024, 0, 0};
inline constexpr _ddMatrix ddEmptyMatrix{0, 0, 0, 0, 0, 0};

// Codes of ddMatrix_compare: how rhs relates to lhs.
enum : int {
  ddMatrixSame = 0,        // equal in every field
  ddMatrixMoved = 1,       // same linear part, other translation
  ddMatrixScaled = 2,      // lhs scaled uniformly
  ddMatrixStretched = 4,   // lhs scaled unevenly or sheared, without rotation
  ddMatrixUnrelated = 8,   // rotated, or lhs is degenerate, or a pointer is null
};

_ddMatrix dd_makeMatrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t dx, int32_t dy);
_ddMatrix _dd_newMatrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t dx, int32_t dy);
_ddMatrix dd_makeTranslationMatrix(int32_t x, int32_t y);
_ddMatrix dd_makeScalingMatrix(int32_t sx, int32_t sy);
// angle in radians.
_ddMatrix dd_makeRotationMatrix(double angle);

bool ddMatrix_equals(const _ddMatrix& m1, const _ddMatrix& m2);
// The matrix that applies r first and l second; callers pass the parent's
// matrix as l. Either side being the identity returns the other exactly.
_ddMatrix ddMatrix_multiply(_ddMatrix l, _ddMatrix r);
void ddMatrix_apply(_ddMatrix m, int32_t* x, int32_t* y);
_ddMatrix ddMatrix_translate(_ddMatrix m, int32_t x, int32_t y);
_ddMatrix ddMatrix_scale(_ddMatrix m, int32_t sx, int32_t sy);
// Rotation applied after m; the translation is kept.
_ddMatrix ddMatrix_rotate(_ddMatrix m, double angle);
// The inverse, in single precision. A matrix without one (determinant 0)
// answers some matrix of finite integers, never a fault.
_ddMatrix ddMatrix_invert(_ddMatrix m);
// The adjugate of the linear part, without division; translation kept.
_ddMatrix ddMatrix_sloppyInvert(_ddMatrix m);
// ratio 0 gives m1, 65535 about m2.
_ddMatrix ddMatrix_interpolate(_ddMatrix m1, _ddMatrix m2, uint32_t ratio);
// True when the determinant is negative.
bool ddMatrix_isFlipped(_ddMatrix m);
// One of the ddMatrix... codes above.
int ddMatrix_compare(const _ddMatrix* lhs, const _ddMatrix* rhs);
