// CExpressionValue: the payload of each kind, the truth rule and the
// conversions between kinds. Conversions that fail give error values; they
// never record an error in the thread's error object.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CStringUtils.h"
#include "ExpressionParser.h"
#include "queries/ExpressionSupport.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

using namespace expression;

namespace {

// The names of the kinds in conversion messages, by kind code.
const char* kindName(CExpressionValue::tValueType type) {
  static const char* const kNames[] = {"null", "error",     "string",    "integer",        "real",
                                       "date", "date only", "time only", "time span value"};
  return kNames[type];
}

const char kUnitLetters[] = "smhDWMY";

CExpressionValue cannotConvert(CExpressionValue::tValueType from, CExpressionValue::tValueType to) {
  CExpressionValue error;
  // A time span is "time span value" as a source only.
  error.setError("cannot convert %s to %s", kindName(from),
                 to == CExpressionValue::kTimeSpan ? "time span" : kindName(to));
  return error;
}

CExpressionValue textNotConverted(const CXString& text, const char* kind) {
  CExpressionValue error;
  error.setError("cannot convert \"%s\" to %s", text.getCharBuf(), kind);
  return error;
}

// Decimal digits only: a number of the target's own unit, low 32 bits.
unsigned digitsAsNumber(const CXString& text) {
  long long number = 0;
  text.stringToInt64(&number);
  return unsigned(number);
}

// ---- From a text

double textToReal(const CXString& text) {
  // A text with an exponent is read in single precision, as stored
  // formulas have always read it.
  if (text.indexOf('e') >= 0 || text.indexOf('E') >= 0) {
    float single = 0;
    if (std::sscanf(text.getCharBuf(), "%f", &single) == 1) return single;
  }
  double value = 0;
  text.stringToFloat(&value);
  return value;
}

int readDate(const CXString& text, unsigned* seconds) {
  CuerSilentScope silent;
  return CStringUtils::parseDateTime(nullptr, text, seconds) || CStringUtils::parseDateTimeUniversal(text, seconds);
}

int readDateOnly(const CXString& text, unsigned* packed) { return uiuUniversalStrToDateOnly(&text, packed); }

int readTimeOnly(const CXString& text, unsigned* milliseconds) {
  return uiuUniversalStrToTimeOnly(&text, milliseconds);
}

// A date, date only or time only from a text: decimal digits are its number,
// any other text must read as `read` reads it.
CExpressionValue textToNumbered(const CXString& text, CExpressionValue::tValueType type,
                                int (*read)(const CXString&, unsigned*)) {
  unsigned number = 0;
  if (text.isNumber()) {
    number = digitsAsNumber(text);
  } else if (!read(text, &number)) {
    return textNotConverted(text, kindName(type));
  }
  return numberedValue(type, number);
}

CExpressionValue textToTimeSpan(const CXString& text) {
  const char* letter = text.isEmpty() || text.charAt(text.length() - 1) > 0x7F
                           ? nullptr
                           : std::strchr(kUnitLetters, char(text.charAt(text.length() - 1)));
  if (!letter || !*letter) return errorValue("cannot convert string to time span");
  long long count = 0;
  text.stringToInt64(&count);
  return timeSpanValue(count, CExpressionValue::tTimeSpanUnit(letter - kUnitLetters));
}

// ---- Into a text

CXString realText(double value) {
  CXString text;
  text.floatToString(value, 8);
  return text;
}

CXString timeSpanText(int64 count, CExpressionValue::tTimeSpanUnit unit) {
  CXString text(static_cast<long long>(count));
  return text + CXString(kUnitLetters[unit]);
}

CExpressionValue dateOnlyToDate(unsigned packed) {
  const int year = uiuGetDateOnlyYear(packed);
  CExpressionValue result;
  if (year < 1970) {
    result.setError("cannot convert date only prior to 1970 to date");
  } else if (year > 2037) {
    result.setError("cannot convert date only of 2038 and later to date");
  } else if (uiuGetDateOnlyMonth(packed) == 0) {
    result.setError("cannot convert date only of a whole year to date");
  } else if (uiuGetDateOnlyDay(packed) == 0) {
    result.setError("cannot convert date only of a whole month to date");
  } else {
    unsigned date = 0;
    dateTimeToDate(packed, 0, &date, nullptr);
    result.setDate(date);
  }
  return result;
}

CExpressionValue timeSpanToTimeOnly(int64 count, CExpressionValue::tTimeSpanUnit unit) {
  static const unsigned kMilliseconds[] = {1000, 60000, 3600000, 86400000};
  if (unit > CExpressionValue::kDays) return cannotConvert(CExpressionValue::kTimeSpan, CExpressionValue::kTimeOnly);
  return numberedValue(CExpressionValue::kTimeOnly, unsigned(u64(count) * kMilliseconds[unit]));
}

}  // namespace

// ---- Setters

void CExpressionValue::setPayload(tValueType type, u64 value) {
  *this = CExpressionValue();
  type_ = type;
  value_ = value;
}

void CExpressionValue::setInt64(int64 value) { setPayload(kInteger, u64(value)); }

void CExpressionValue::setFloat64(double value) {
  u64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  setPayload(kReal, bits);
}

void CExpressionValue::setString(const CXString& text) {
  const CXString kept(text);  // `text` may be this value's own
  setPayload(kString, 0);
  text_ = kept;
}

void CExpressionValue::setDate(unsigned seconds) { setPayload(kDate, seconds); }

void CExpressionValue::setDateOnly(unsigned packed) { setPayload(kDateOnly, packed); }

void CExpressionValue::setDateOnly(int year, unsigned month, unsigned day) {
  unsigned packed = unsigned(value_);
  uiuMakeDateOnly(year, month, day, &packed);  // unchanged when it fails
  setPayload(kDateOnly, packed);
}

void CExpressionValue::setTimeOnly(unsigned milliseconds) { setPayload(kTimeOnly, milliseconds); }

void CExpressionValue::setTimeSpan(int64 count, tTimeSpanUnit unit) {
  setPayload(kTimeSpan, u64(count));
  unit_ = unit;
}

void CExpressionValue::setError(const char* format, ...) {
  char message[1023];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  setPayload(kError, 0);
  text_ = message;
}

// ---- Queries

bool CExpressionValue::isError(const char** message) const {
  if (type_ != kError) return false;
  if (message) *message = text_.getCharBuf();
  return !text_.isEmpty();
}

int64 CExpressionValue::getInt64() const { return type_ == kInteger ? int64(value_) : 0; }

double CExpressionValue::getFloat64() const {
  double value = 0;
  if (type_ == kReal) std::memcpy(&value, &value_, sizeof value);
  return value;
}

CXString CExpressionValue::getString() const { return type_ == kString ? text_ : CXString(); }

unsigned CExpressionValue::getDate() const { return type_ == kDate ? unsigned(value_) : 0; }

void CExpressionValue::getDateOnly(unsigned* packed) const { *packed = type_ == kDateOnly ? unsigned(value_) : 0; }

void CExpressionValue::getDateOnly(int* year, unsigned* month, unsigned* day) const {
  const bool dateOnly = type_ == kDateOnly;
  *year = dateOnly ? uiuGetDateOnlyYear(unsigned(value_)) : 0;
  *month = dateOnly ? uiuGetDateOnlyMonth(unsigned(value_)) : 0;
  *day = dateOnly ? uiuGetDateOnlyDay(unsigned(value_)) : 0;
}

unsigned CExpressionValue::getTimeOnly() const { return type_ == kTimeOnly ? unsigned(value_) : 0; }

int64 CExpressionValue::getTimeSpan(tTimeSpanUnit* unit) const {
  const bool timeSpan = type_ == kTimeSpan;
  if (unit) *unit = timeSpan ? unit_ : kSeconds;
  return timeSpan ? int64(value_) : 0;
}

bool CExpressionValue::evalAsBool() const {
  switch (type_) {
    case kNull:
    case kError:
      return false;
    case kString:
      return !text_.isEmpty();
    case kReal:
      return getFloat64() != 0.0;
    case kInteger:
    case kTimeSpan:
      return value_ != 0;
    case kDate:
    case kDateOnly:
    case kTimeOnly:
      return unsigned(value_) != 0;
  }
  return false;
}

// ---- Conversions

CExpressionValue CExpressionValue::toType(tValueType type) const {
  if (type == type_) return *this;
  if (type == kNull) return CExpressionValue();
  if (type == kError) return CExpressionValue();
  if (type_ == kError) return *this;
  const int64 integer = int64(value_);
  const unsigned number = unsigned(value_);
  // Dates, dates only and times only are numbers of their own unit.
  const bool numbered = type_ == kDate || type_ == kDateOnly || type_ == kTimeOnly;
  if (numbered && type == kInteger) return integerValue(number);
  if (numbered && type == kReal) return realValue(number);
  switch (type_) {
    case kNull:
      return type == kString ? stringValue(CXString()) : cannotConvert(kNull, type);
    case kString:
      switch (type) {
        case kInteger: {
          long long n = 0;
          text_.stringToInt64(&n);
          return integerValue(n);
        }
        case kReal:
          return realValue(textToReal(text_));
        case kDate:
          return textToNumbered(text_, kDate, readDate);
        case kDateOnly:
          return textToNumbered(text_, kDateOnly, readDateOnly);
        case kTimeOnly:
          return textToNumbered(text_, kTimeOnly, readTimeOnly);
        case kTimeSpan:
          return textToTimeSpan(text_);
        default:
          break;
      }
      break;
    case kInteger:
      switch (type) {
        case kString:
          return stringValue(CXString(static_cast<long long>(integer)));
        case kReal:
          return realValue(double(integer));
        case kDate:
          return numberedValue(kDate, number);
        case kTimeSpan:
          return timeSpanValue(integer, kSeconds);
        default:
          return cannotConvert(kInteger, type);
      }
    case kReal:
      switch (type) {
        case kString:
          return stringValue(realText(getFloat64()));
        case kInteger:
          return integerValue(truncateToInt64(getFloat64()));
        case kTimeSpan:
          return timeSpanValue(truncateToInt64(getFloat64()), kSeconds);
        default:
          return cannotConvert(kReal, type);
      }
    case kDate:
      switch (type) {
        case kString: {
          CXString text;
          CStringUtils::formatDateTimeUniversal(number, &text);
          return stringValue(text);
        }
        case kDateOnly: {
          unsigned day = 0, time = 0;
          dateToDateTime(number, &day, &time, nullptr);
          return numberedValue(kDateOnly, day);
        }
        default:
          return cannotConvert(kDate, type);
      }
    case kDateOnly:
      switch (type) {
        case kString: {
          CXString text;
          uiuDateOnlyToUniversalStr(number, &text);
          return stringValue(text);
        }
        case kDate:
          return dateOnlyToDate(number);
        default:
          return cannotConvert(kDateOnly, type);
      }
    case kTimeOnly:
      switch (type) {
        case kString: {
          CXString text;
          uiuTimeOnlyToUniversalStr(number, &text);
          return stringValue(text);
        }
        case kTimeSpan:
          return timeSpanValue(number / 1000, kSeconds);
        default:
          return cannotConvert(kTimeOnly, type);
      }
    case kTimeSpan:
      switch (type) {
        case kString:
          return stringValue(timeSpanText(integer, unit_));
        case kInteger:
          return integerValue(integer);
        case kReal:
          return realValue(double(integer) * secondsPerUnit(unit_));
        case kTimeOnly:
          return timeSpanToTimeOnly(integer, unit_);
        default:
          return cannotConvert(kTimeSpan, type);
      }
    case kError:
      break;
  }
  return *this;
}
