// What the sources of the formula language share: values made in one call,
// reals made integers, 64-bit arithmetic that wraps, and the length of
// time-span units.

#ifndef VELMORA_CLASSES_EXPRESSION_SUPPORT_H
#define VELMORA_CLASSES_EXPRESSION_SUPPORT_H

#include <cmath>
#include <cstdint>

#include "ExpressionParser.h"

namespace expression {

inline CExpressionValue integerValue(int64 n) {
  CExpressionValue value;
  value.setInt64(n);
  return value;
}

inline CExpressionValue realValue(double x) {
  CExpressionValue value;
  value.setFloat64(x);
  return value;
}

inline CExpressionValue stringValue(const CXString& text) {
  CExpressionValue value;
  value.setString(text);
  return value;
}

inline CExpressionValue timeSpanValue(int64 count, CExpressionValue::tTimeSpanUnit unit) {
  CExpressionValue value;
  value.setTimeSpan(count, unit);
  return value;
}

// A message taken as it stands, not as a format.
inline CExpressionValue errorValue(const char* message) {
  CExpressionValue value;
  value.setError("%s", message);
  return value;
}

// A date, date only or time only of that number.
inline CExpressionValue numberedValue(CExpressionValue::tValueType type, unsigned number) {
  CExpressionValue value;
  if (type == CExpressionValue::kDate) value.setDate(number);
  if (type == CExpressionValue::kDateOnly) value.setDateOnly(number);
  if (type == CExpressionValue::kTimeOnly) value.setTimeOnly(number);
  return value;
}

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
    case CExpressionValue::kSeconds:
      return 1;
    case CExpressionValue::kMinutes:
      return 60;
    case CExpressionValue::kHours:
      return 3600;
    case CExpressionValue::kDays:
      return 86400;
    case CExpressionValue::kWeeks:
      return 604800;
    case CExpressionValue::kMonths:
      return 86400 * 30.4375;
    case CExpressionValue::kYears:
      return 86400 * 365.25;
  }
  return 1;
}

}  // namespace expression

#endif  // VELMORA_CLASSES_EXPRESSION_SUPPORT_H
