// Fixed-point helpers of the player core's 22.10 numbers.
#pragma once

#include <cstdint>

// The low 32 bits of v. The player core's sums are 32-bit and wrap, as the
// values of a damaged movie may make them; forming them in 64 bits and
// wrapping here keeps that defined.
inline constexpr int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// a / b in 22.10, rounded to nearest. REQUIRES: b != 0.
int fixed_divide(int a, int b);
// floor(sqrt(n)) * 32: the square root of a 22.10 value in 22.10.
int fixed_sqrt(uint32_t n);
