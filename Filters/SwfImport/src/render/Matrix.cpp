// Matrix operations of the player core, in the integer arithmetic every
// drawing step shares, so that an edge transformed twice lands on the same
// device unit.

#include "Matrix.h"

#include <cmath>

#include "FixedMath.h"

namespace {

// One 22.10 product, formed in 64 bits, shifted on its own.
// Products are kept in 64 bits until their sum wraps to 32.
int64_t mul10(int32_t x, int32_t y) { return (static_cast<int64_t>(x) * y) >> 10; }

// A real value to 22.10, rounded to nearest; values that have no integer
// (a singular matrix's inverse) saturate, and not-a-number gives 0.
int32_t toFixed(double v) {
  const double f = std::floor(v * 1024.0 + 0.5);
  if (std::isnan(f)) return 0;
  if (f <= -2147483648.0) return INT32_MIN;
  if (f >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(f);
}

}  // namespace

_ddMatrix dd_makeMatrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t dx, int32_t dy) {
  return _ddMatrix{a, b, c, d, dx, dy};
}

_ddMatrix _dd_newMatrix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t dx, int32_t dy) {
  return dd_makeMatrix(a, b, c, d, dx, dy);
}

_ddMatrix dd_makeTranslationMatrix(int32_t x, int32_t y) { return _ddMatrix{1024, 0, 0, 1024, x, y}; }

_ddMatrix dd_makeScalingMatrix(int32_t sx, int32_t sy) { return _ddMatrix{sx, 0, 0, sy, 0, 0}; }

_ddMatrix dd_makeRotationMatrix(double angle) {
  const int32_t s = toFixed(std::sin(angle));
  const int32_t k = toFixed(std::cos(angle));
  return _ddMatrix{k, -s, s, k, 0, 0};
}

bool ddMatrix_equals(const _ddMatrix& m1, const _ddMatrix& m2) {
  return m1.a == m2.a && m1.b == m2.b && m1.c == m2.c && m1.d == m2.d && m1.dx == m2.dx && m1.dy == m2.dy;
}

_ddMatrix ddMatrix_multiply(_ddMatrix l, _ddMatrix r) {
  if (ddMatrix_equals(l, ddIdentityMatrix)) return r;
  if (ddMatrix_equals(r, ddIdentityMatrix)) return l;
  return _ddMatrix{wrap32(mul10(l.a, r.a) + mul10(l.b, r.c)),
                   wrap32(mul10(l.a, r.b) + mul10(l.b, r.d)),
                   wrap32(mul10(l.c, r.a) + mul10(l.d, r.c)),
                   wrap32(mul10(l.c, r.b) + mul10(l.d, r.d)),
                   wrap32(mul10(l.a, r.dx) + mul10(l.b, r.dy) + l.dx),
                   wrap32(mul10(l.c, r.dx) + mul10(l.d, r.dy) + l.dy)};
}

void ddMatrix_apply(_ddMatrix m, int32_t* x, int32_t* y) {
  const int32_t x0 = *x;
  const int32_t y0 = *y;
  *x = wrap32(mul10(m.a, x0) + mul10(m.b, y0) + m.dx);
  *y = wrap32(mul10(m.c, x0) + mul10(m.d, y0) + m.dy);
}

_ddMatrix ddMatrix_translate(_ddMatrix m, int32_t x, int32_t y) {
  m.dx = wrap32(static_cast<int64_t>(m.dx) + x);
  m.dy = wrap32(static_cast<int64_t>(m.dy) + y);
  return m;
}

_ddMatrix ddMatrix_scale(_ddMatrix m, int32_t sx, int32_t sy) {
  return _ddMatrix{wrap32(mul10(m.a, sx)), wrap32(mul10(m.b, sx)), wrap32(mul10(m.c, sy)), wrap32(mul10(m.d, sy)),
                   m.dx, m.dy};
}

_ddMatrix ddMatrix_rotate(_ddMatrix m, double angle) {
  const double s = std::sin(angle);
  const double k = std::cos(angle);
  const double a = m.a / 1024.0, b = m.b / 1024.0, c = m.c / 1024.0, d = m.d / 1024.0;
  return _ddMatrix{toFixed(k * a - s * c), toFixed(k * b - s * d), toFixed(s * a + k * c), toFixed(s * b + k * d),
                   m.dx, m.dy};
}

_ddMatrix ddMatrix_invert(_ddMatrix m) {
  const float a = m.a / 1024.0f, b = m.b / 1024.0f, c = m.c / 1024.0f, d = m.d / 1024.0f;
  const float x = static_cast<float>(m.dx) / 1024.0f, y = m.dy / 1024.0f;
  const float det = a * d - b * c;
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return _ddMatrix{toFixed(ia), toFixed(ib), toFixed(ic), toFixed(id), toFixed(-(x * ia + y * ib)),
                   toFixed(-(x * ic + y * id))};
}

_ddMatrix ddMatrix_sloppyInvert(_ddMatrix m) {
  return _ddMatrix{m.d, wrap32(-static_cast<int64_t>(m.b)), wrap32(-static_cast<int64_t>(m.c)), m.a, m.dx, m.dy};
}

_ddMatrix ddMatrix_interpolate(_ddMatrix m1, _ddMatrix m2, uint32_t ratio) {
  const int64_t from = 65536 - static_cast<int64_t>(ratio);
  const auto mix = [&](int32_t v1, int32_t v2) {
    return static_cast<int32_t>((v1 * from + v2 * static_cast<int64_t>(ratio)) >> 16);
  };
  return _ddMatrix{mix(m1.a, m2.a), mix(m1.b, m2.b), mix(m1.c, m2.c), mix(m1.d, m2.d), mix(m1.dx, m2.dx),
                   mix(m1.dy, m2.dy)};
}

bool ddMatrix_isFlipped(_ddMatrix m) { return mul10(m.d, m.a) < mul10(m.c, m.b); }

int ddMatrix_compare(const _ddMatrix* lhs, const _ddMatrix* rhs) {
  if (lhs == nullptr || rhs == nullptr) return ddMatrixUnrelated;
  if (lhs->a == 0 && lhs->b == 0 && lhs->c == 0 && lhs->d == 0) return ddMatrixUnrelated;
  if (lhs->a == rhs->a && lhs->b == rhs->b && lhs->c == rhs->c && lhs->d == rhs->d)
    return lhs->dx == rhs->dx && lhs->dy == rhs->dy ? ddMatrixSame : ddMatrixMoved;
  const _ddMatrix p = ddMatrix_multiply(ddMatrix_sloppyInvert(*lhs), *rhs);
  if (p.c != 0) return ddMatrixUnrelated;
  return p.b == 0 && p.a == p.d ? ddMatrixScaled : ddMatrixStretched;
}
