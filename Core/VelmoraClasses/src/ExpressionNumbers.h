// Number rules that the formula values share: reals made integers, 64-bit
// arithmetic that wraps, and the length of time-span units.

#ifndef VELMORA_CLASSES_EXPRESSION_NUMBERS_H
#define VELMORA_CLASSES_EXPRESSION_NUMBERS_H

#include <cmath>
#include <cstdint>

#include "ExpressionParser.h"

namespace expression {

// Truncated toward zero; NaN gives 0 and values beyond the 64-bit range the
// nearest limit, where a plain conversion would be undefined.
inline int64 truncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return int64(value);
}

// Two's-complement arithmetic: 64-bit results wrap silently.
inline int64 wrappingAdd(int64 a, int64 b) { return int64(u64(a) + u64(b)); }
inline int64 wrappingSubtract(int64 a, int64 b) { return int64(u64(a) - u64(b)); }
inline int64 wrappingMultiply(int64 a, int64 b) { return int64(u64(a) * u64(b)); }
inline int64 wrappingNegate(int64 a) { return int64(0 - u64(a)); }
// REQUIRES: b != 0. The smallest integer divided by -1 wraps to itself.
inline int64 wrappingDivide(int64 a, int64 b) { return b == -1 ? wrappingNegate(a) : a / b; }
// REQUIRES: b != 0. Any integer modulo -1 is 0.
inline int64 wrappingRemainder(int64 a, int64 b) { return b == -1 ? 0 : a % b; }

// Seconds per unit, months and years by their mean lengths.
inline double secondsPerUnit(CExpressionValue::tTimeSpanUnit unit) {
  switch (unit) {
    case CExpressionValue::kSeconds: return 1;
    case CExpressionValue::kMinutes: return 60;
    case CExpressionValue::kHours: return 3600;
    case CExpressionValue::kDays: return 86400;
    case CExpressionValue::kWeeks: return 604800;
    case CExpressionValue::kMonths: return 86400 * 30.4375;
    case CExpressionValue::kYears: return 86400 * 365.25;
  }
  return 1;
}

}  // namespace expression

#endif  // VELMORA_CLASSES_EXPRESSION_NUMBERS_H
