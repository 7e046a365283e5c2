// Fixed-point helpers: single-precision division rounded to nearest, and an
// exact integer square root.

#include "FixedMath.h"

#include <cmath>

int fixed_divide(int a, int b) {
  const float q = (static_cast<float>(a) / 1024.0f) / (static_cast<float>(b) / 1024.0f);
  const float v = std::floor(q * 1024.0f + 0.5f);
  if (!(v > -2147483648.0f)) return INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int>(v);
}

int fixed_sqrt(uint32_t n) {
  // A double holds every 32-bit integer exactly and its rounded root is
  // off by at most one; the two corrections make the floor exact.
  auto root = static_cast<uint32_t>(std::sqrt(static_cast<double>(n)));
  while (static_cast<uint64_t>(root) * root > n) --root;
  while (static_cast<uint64_t>(root + 1) * (root + 1) <= n) ++root;
  return static_cast<int>(root * 32);
}
