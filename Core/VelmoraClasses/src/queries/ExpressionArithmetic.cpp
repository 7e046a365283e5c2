// CExpressionValue: the operators of the formula language and comparison.
// Each goes by the kind of its left operand; an error operand is the
// result, the left one first. 64-bit integers and 32-bit dates wrap;
// time-only values report overflow and underflow.

#include <cstdint>

#include "ExpressionParser.h"
#include "queries/ExpressionSupport.h"
#include "uiuDateTime.h"

using namespace expression;

namespace {

typedef CExpressionValue V;

V dateValue(unsigned seconds) { return numberedValue(V::kDate, seconds); }

V timeOnlyValue(u64 milliseconds) {
  if (milliseconds > UINT32_MAX) return errorValue("time only value overflow");
  V value;
  value.setTimeOnly(unsigned(milliseconds));
  return value;
}

// Both operands as texts, joined.
V concatenated(const V& left, const V& right) {
  V value;
  value.setString(left.toType(V::kString).getString() + right.toType(V::kString).getString());
  return value;
}

bool isNumber(const V& value) { return value.getType() == V::kInteger || value.getType() == V::kReal; }

// A number operand as a whole number: reals truncated toward zero.
int64 wholeNumber(const V& number) {
  return number.getType() == V::kInteger ? number.getInt64() : truncateToInt64(number.getFloat64());
}

int64 timeSpanCount(const V& value) { return value.getTimeSpan(nullptr); }

// Years, months and days that a right operand moves a date only by, or
// false when it cannot. `sign` is 1 or -1.
bool calendarStep(const V& right, int sign, int64* years, int64* months, int64* days) {
  *years = *months = *days = 0;
  if (isNumber(right)) {
    *days = wholeNumber(right);
  } else if (right.getType() == V::kDateOnly) {
    int year = 0;
    unsigned month = 0, day = 0;
    right.getDateOnly(&year, &month, &day);
    *years = year;
    *months = month;
    *days = day;
  } else if (right.getType() == V::kTimeSpan) {
    V::tTimeSpanUnit unit = V::kSeconds;
    const int64 count = right.getTimeSpan(&unit);
    static const int64 kPerDay[] = {86400, 1440, 24, 1};  // seconds, minutes, hours, days
    switch (unit) {
      case V::kWeeks:
        *days = wrappingMultiply(count, 7);
        break;
      case V::kMonths:
        *months = count;
        break;
      case V::kYears:
        *years = count;
        break;
      default:
        *days = count / kPerDay[unit];  // truncated toward zero
    }
  } else {
    return false;
  }
  *years = wrappingMultiply(*years, sign);
  *months = wrappingMultiply(*months, sign);
  *days = wrappingMultiply(*days, sign);
  return true;
}

bool fitsInt(int64 n) { return n >= INT32_MIN && n <= INT32_MAX; }

// The date only moved by the right operand, or false when the calendar
// cannot take the step.
bool movedDateOnly(unsigned packed, const V& right, int sign, V* result) {
  int64 years, months, days;
  if (!calendarStep(right, sign, &years, &months, &days)) return false;
  if (!fitsInt(years) || !fitsInt(months) || !fitsInt(days)) return false;
  if (!uiuDateOnlyAdd(&packed, int(years), int(months), int(days))) return false;
  result->setDateOnly(packed);
  return true;
}

// A date moved by seconds or a time span; `sign` is 1 or -1.
bool movedDate(unsigned date, const V& right, int sign, const CExpressionParser* evaluator, V* result) {
  if (isNumber(right)) {
    *result = dateValue(date + unsigned(u64(wrappingMultiply(wholeNumber(right), sign))));
  } else if (right.getType() == V::kTimeSpan) {
    V::tTimeSpanUnit unit = V::kSeconds;
    const int64 count = right.getTimeSpan(&unit);
    *result = dateValue(addTimeSpanToDate(date, wrappingMultiply(count, sign), unit, evaluator));
  } else {
    return false;
  }
  return true;
}

// The error of an arithmetic operator that texts, dates and dates only do
// not take; false for the other kinds.
bool refusesOperator(const V& left, char op, V* error) {
  const V::tValueType type = left.getType();
  const char* kind = type == V::kString     ? "string"
                     : type == V::kDate     ? "date"
                     : type == V::kDateOnly ? "date only"
                                            : nullptr;
  if (!kind) return false;
  error->setError("%s: illegal operator '%c'", kind, op);
  return true;
}

// The error of either operand, the left one first.
const V* errorOperand(const V& left, const V& right) {
  if (left.getType() == V::kError) return &left;
  if (right.getType() == V::kError) return &right;
  return nullptr;
}

// What an operator gives before the kinds of its operands are looked at:
// the error of either operand, the left one first; the refusal of a kind
// that does not take it (refusing is true); null for a null left operand.
bool answeredEarly(const V& left, const V& right, char op, bool refusing, V* result) {
  if (const V* error = errorOperand(left, right)) {
    *result = *error;
    return true;
  }
  if (refusing && refusesOperator(left, op, result)) return true;
  if (left.getType() != V::kNull) return false;
  *result = V();
  return true;
}

// Both operands as reals, combined; a conversion error is the result.
template <class Operation>
V realOperation(const V& left, const V& right, Operation operation) {
  const V a = left.toType(V::kReal);
  if (a.getType() == V::kError) return a;
  const V b = right.toType(V::kReal);
  if (b.getType() == V::kError) return b;
  return operation(a.getFloat64(), b.getFloat64());
}

}  // namespace

CExpressionValue CExpressionValue::add(const CExpressionValue& other, const CExpressionParser* evaluator) const {
  if (const V* error = errorOperand(*this, other)) return *error;
  const V& right = other;
  switch (type_) {
    case kNull:
      return right;
    case kString:
      return concatenated(*this, right);
    case kInteger:
      if (right.type_ == kInteger) return integerValue(wrappingAdd(getInt64(), right.getInt64()));
      if (right.type_ == kReal) return realValue(double(getInt64()) + right.getFloat64());
      return concatenated(*this, right);
    case kReal:
      if (isNumber(right)) return realValue(getFloat64() + right.toType(kReal).getFloat64());
      return concatenated(*this, right);
    case kDate: {
      V result;
      return movedDate(getDate(), right, 1, evaluator, &result) ? result : concatenated(*this, right);
    }
    case kDateOnly: {
      V result;
      return movedDateOnly(unsigned(value_), right, 1, &result) ? result : concatenated(*this, right);
    }
    case kTimeOnly: {
      const V milliseconds = right.toType(kInteger);
      if (milliseconds.type_ == kError) return concatenated(*this, right);
      return timeOnlyValue(u64(getTimeOnly()) + unsigned(milliseconds.getInt64()));
    }
    case kTimeSpan:
      return V();
    case kError:
      break;
  }
  return *this;
}

CExpressionValue CExpressionValue::subtract(const CExpressionValue& other, const CExpressionParser* evaluator) const {
  if (const V* error = errorOperand(*this, other)) return *error;
  const V& right = other;
  switch (type_) {
    case kNull:
    case kTimeSpan:
      return V();
    case kString:
      return errorValue("string: illegal operator '-'");
    case kInteger:
      if (right.type_ == kInteger) return integerValue(wrappingSubtract(getInt64(), right.getInt64()));
      return realOperation(*this, right, [](double a, double b) { return realValue(a - b); });
    case kReal:
      return realOperation(*this, right, [](double a, double b) { return realValue(a - b); });
    case kDate: {
      V result;
      return movedDate(getDate(), right, -1, evaluator, &result) ? result : errorValue("date: illegal operator '-'");
    }
    case kDateOnly: {
      V result;
      return movedDateOnly(unsigned(value_), right, -1, &result) ? result : toType(kString).subtract(right, evaluator);
    }
    case kTimeOnly: {
      const V amount = right.toType(kReal);
      if (amount.type_ == kError) return amount;
      const int64 difference = int64(getTimeOnly()) - int64(unsigned(truncateToInt64(amount.getFloat64())));
      if (difference < 0) return errorValue("time only value underflow");
      return timeOnlyValue(u64(difference));
    }
    case kError:
      break;
  }
  return *this;
}

CExpressionValue CExpressionValue::multiply(const CExpressionValue& other, const CExpressionParser*) const {
  V early;
  if (answeredEarly(*this, other, '*', true, &early)) return early;
  const V& right = other;
  switch (type_) {
    case kInteger:
      if (right.type_ == kInteger) return integerValue(wrappingMultiply(getInt64(), right.getInt64()));
      if (right.type_ == kTimeSpan) {
        V::tTimeSpanUnit unit = kSeconds;
        const int64 count = right.getTimeSpan(&unit);
        return timeSpanValue(wrappingMultiply(getInt64(), count), unit);
      }
      return realOperation(*this, right, [](double a, double b) { return realValue(a * b); });
    case kReal:
      return realOperation(*this, right, [](double a, double b) { return realValue(a * b); });
    case kTimeOnly: {
      const V factor = right.toType(kInteger);
      if (factor.type_ == kError) return factor;
      const u64 product = u64(getTimeOnly()) * unsigned(factor.getInt64());
      if (int64(product) < 0) return errorValue("time only value underflow");
      return timeOnlyValue(product);
    }
    case kTimeSpan: {
      if (right.type_ == kInteger)
        return timeSpanValue(wrappingMultiply(timeSpanCount(*this), right.getInt64()), unit_);
      const V factor = right.toType(kReal);
      if (factor.type_ == kError) return factor;
      return timeSpanValue(truncateToInt64(double(timeSpanCount(*this)) * factor.getFloat64()), unit_);
    }
    default:
      break;  // answered early
  }
  return *this;
}

CExpressionValue CExpressionValue::divide(const CExpressionValue& other, const CExpressionParser*) const {
  V early;
  if (answeredEarly(*this, other, '/', true, &early)) return early;
  const V& right = other;
  switch (type_) {
    case kInteger:
    case kReal:
    case kTimeSpan: {
      const bool integral = type_ != kReal;
      const int64 count = type_ == kInteger ? getInt64() : timeSpanCount(*this);
      if (integral && right.type_ == kInteger) {
        if (right.getInt64() == 0) return errorValue("zero divide");
        const int64 quotient = wrappingDivide(count, right.getInt64());
        return type_ == kInteger ? integerValue(quotient) : timeSpanValue(quotient, unit_);
      }
      const V divisor = right.toType(kReal);
      if (divisor.type_ == kError) return divisor;
      if (divisor.getFloat64() == 0.0) return errorValue("zero divide");
      if (type_ == kTimeSpan) return timeSpanValue(truncateToInt64(double(count) / divisor.getFloat64()), unit_);
      return realValue((type_ == kReal ? getFloat64() : double(count)) / divisor.getFloat64());
    }
    case kTimeOnly: {
      const V divisor = right.toType(kInteger);
      if (divisor.type_ == kError) return divisor;
      const unsigned by = unsigned(divisor.getInt64());
      if (by == 0) return errorValue("zero divide");
      return timeOnlyValue(getTimeOnly() / by);
    }
    default:
      break;  // answered early
  }
  return *this;
}

CExpressionValue CExpressionValue::modulo(const CExpressionValue& other, const CExpressionParser*) const {
  V early;
  if (answeredEarly(*this, other, '%', false, &early)) return early;
  if ((type_ != kInteger && type_ != kTimeSpan) || other.type_ != kInteger) return errorValue("illegal operator '%'");
  if (other.getInt64() == 0) return errorValue("zero divide");
  if (type_ == kInteger) return integerValue(wrappingRemainder(getInt64(), other.getInt64()));
  return timeSpanValue(wrappingRemainder(timeSpanCount(*this), other.getInt64()), unit_);
}

CExpressionValue CExpressionValue::compareTo(const CExpressionValue& other) const {
  if (const V* error = errorOperand(*this, other)) return *error;
  if (type_ == kString && other.type_ == kString)
    return integerValue(text_.compareTo(other.text_, kStringCompareExact));
  if (type_ == kNull || other.type_ == kNull) return integerValue(int(other.type_ == kNull) - int(type_ == kNull));
  return realOperation(*this, other, [](double a, double b) { return integerValue(a == b ? 0 : a < b ? -1 : 1); });
}
