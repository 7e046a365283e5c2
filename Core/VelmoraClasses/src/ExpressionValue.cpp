// CExpressionValue: the payload of each kind, the truth rule and the
// conversions between kinds. Conversions that fail give error values; they
// never record an error in the thread's error object.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CStringUtils.h"
#include "ExpressionNumbers.h"
#include "ExpressionParser.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

using expression::secondsPerUnit;
using expression::truncateToInt64;

namespace {

// The names of the kinds in conversion messages.
const char* kindName(CExpressionValue::tValueType type) {
  switch (type) {
    case CExpressionValue::kNull: return "null";
    case CExpressionValue::kError: return "error";
    case CExpressionValue::kString: return "string";
    case CExpressionValue::kInteger: return "integer";
    case CExpressionValue::kReal: return "real";
    case CExpressionValue::kDate: return "date";
    case CExpressionValue::kDateOnly: return "date only";
    case CExpressionValue::kTimeOnly: return "time only";
    case CExpressionValue::kTimeSpan: return "time span value";
  }
  // Reached for a number outside the enumeration; the message's %s still needs a valid string.
  return "value";
}

// The position of a letter is the number of its unit, so the order must match tTimeSpanUnit: 'D'
// at index 3 has to be kDays. Case counts, as 'm' is minutes and 'M' is months.
const char kUnitLetters[] = "smhDWMY";

// Builds the error value for a pair of kinds that has no conversion. Integer to time only, for
// example, reads "cannot convert integer to time only".
CExpressionValue cannotConvert(CExpressionValue::tValueType from, CExpressionValue::tValueType to) {
  CExpressionValue error;
  // A time span is "time span value" as a source only.
  error.setError("cannot convert %s to %s", kindName(from), to == CExpressionValue::kTimeSpan ? "time span" : kindName(to));
  return error;
}

// Runs a setter on a fresh value and returns it, so that a conversion can be written as one
// expression. The setter runs before the return, which is why the lambdas may capture locals by
// reference.
template <class Setter>
CExpressionValue made(Setter set) {
  CExpressionValue value;
  set(value);
  return value;
}

CExpressionValue integerValue(int64 n) {
  return made([&](CExpressionValue& v) { v.setInt64(n); });
}
CExpressionValue realValue(double x) {
  return made([&](CExpressionValue& v) { v.setFloat64(x); });
}
CExpressionValue stringValue(const CXString& text) {
  return made([&](CExpressionValue& v) { v.setString(text); });
}

// Unlike cannotConvert, this quotes the offending text. setError cuts a message that outgrows its
// buffer, so a very long text loses its end and the kind's name.
CExpressionValue textNotConverted(const CXString& text, const char* kind) {
  CExpressionValue error;
  error.setError("cannot convert \"%s\" to %s", text.getCharBuf(), kind);
  return error;
}

// Decimal digits only: a number of the target's own unit, low 32 bits.
unsigned digitsAsNumber(const CXString& text) {
  // Parsed in 64 bits and then cut, so a number above the 32-bit range wraps: "4294967297" becomes
  // 1.
  long long number = 0;
  text.stringToInt64(&number);
  return unsigned(number);
}

// ---- From a text

double textToReal(const CXString& text) {
  // A text with an exponent is read in single precision, as stored
  // formulas have always read it.
  if (text.indexOf('e') >= 0 || text.indexOf('E') >= 0) {
    // Going through float rounds the result: "0.1e0" gives about 0.100000001 instead of the double
    // nearest 0.1. A text that merely contains an 'e' and does not start with a number falls
    // through to the plain reading below.
    float single = 0;
    if (std::sscanf(text.getCharBuf(), "%f", &single) == 1) return single;
  }
  double value = 0;
  text.stringToFloat(&value);
  return value;
}

// A plain number is taken as the seconds themselves, with no parsing of a date. Other texts are
// tried with parseDateTime first and in the universal form only if that fails.
CExpressionValue textToDate(const CXString& text) {
  if (text.isNumber()) return made([&](CExpressionValue& v) { v.setDate(digitsAsNumber(text)); });
  unsigned seconds = 0;
  bool read;
  {
    // A failed first attempt is normal here, so errors are silenced while parsing. The scope ends
    // before the result is built.
    CuerSilentScope silent;
    read = CStringUtils::parseDateTime(nullptr, text, &seconds) || CStringUtils::parseDateTimeUniversal(text, &seconds);
  }
  if (!read) return textNotConverted(text, "date");
  return made([&](CExpressionValue& v) { v.setDate(seconds); });
}

// A plain number is taken as an already packed date, not as a year or a count of days.
CExpressionValue textToDateOnly(const CXString& text) {
  unsigned packed = 0;
  if (text.isNumber()) {
    packed = digitsAsNumber(text);
  } else if (!uiuUniversalStrToDateOnly(&text, &packed)) {
    return textNotConverted(text, "date only");
  }
  return made([&](CExpressionValue& v) { v.setDateOnly(packed); });
}

CExpressionValue textToTimeOnly(const CXString& text) {
  unsigned milliseconds = 0;
  if (text.isNumber()) {
    milliseconds = digitsAsNumber(text);
  } else if (!uiuUniversalStrToTimeOnly(&text, &milliseconds)) {
    return textNotConverted(text, "time only");
  }
  return made([&](CExpressionValue& v) { v.setTimeOnly(milliseconds); });
}

CExpressionValue textToTimeSpan(const CXString& text) {
  // The last character has to be a unit letter. Characters above 0x7F are turned away first,
  // because the cast to char could otherwise turn one into a valid letter.
  const char* letter = text.isEmpty() || text.charAt(text.length() - 1) > 0x7F
                           ? nullptr
                           : std::strchr(kUnitLetters, char(text.charAt(text.length() - 1)));
  // strchr also finds the terminating zero, so a text ending in a zero character gives a pointer
  // to the end of kUnitLetters; the second test rejects that.
  if (!letter || !*letter) {
    CExpressionValue error;
    error.setError("cannot convert string to time span");
    return error;
  }
  long long count = 0;
  text.stringToInt64(&count);
  return made([&](CExpressionValue& v) { v.setTimeSpan(count, CExpressionValue::tTimeSpanUnit(letter - kUnitLetters)); });
}

// ---- Into a text

CXString realText(double value) {
  CXString text;
  text.floatToString(value, 8);
  return text;
}

// Writes the count followed directly by its unit letter, the form that textToTimeSpan looks for:
// 90 seconds become "90s".
CXString timeSpanText(int64 count, CExpressionValue::tTimeSpanUnit unit) {
  CXString text(static_cast<long long>(count));
  return text + CXString(kUnitLetters[unit]);
}

// The checks run in order and the first that applies names the error: a whole year 1960 is
// reported as prior to 1970, not as a whole year. A month or day of 0 marks a date that covers a
// whole year or month and so has no single moment.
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

// Units up to days have a fixed length in the table; longer ones are refused, which also keeps the
// index inside its four entries. The product is cut to 32 bits: 2 hours give 7200000, while 50
// days, 4320000000 milliseconds, wrap to 25032704.
CExpressionValue timeSpanToTimeOnly(int64 count, CExpressionValue::tTimeSpanUnit unit) {
  static const unsigned kMilliseconds[] = {1000, 60000, 3600000, 86400000};
  if (unit > CExpressionValue::kDays) return cannotConvert(CExpressionValue::kTimeSpan, CExpressionValue::kTimeOnly);
  return made([&](CExpressionValue& v) { v.setTimeOnly(unsigned(u64(count) * kMilliseconds[unit])); });
}

}  // namespace

// ---- Setters

void CExpressionValue::setInt64(int64 value) {
  *this = CExpressionValue();
  // Resetting the whole value first, as the other setters do too, drops the text or unit that an
  // earlier kind left behind.
  type_ = kInteger;
  value_ = u64(value);
}

void CExpressionValue::setFloat64(double value) {
  *this = CExpressionValue();
  type_ = kReal;
  // Stores the bits of the double, not its number, in the shared payload; getFloat64 must copy
  // them back the same way.
  std::memcpy(&value_, &value, sizeof value);
}

void CExpressionValue::setString(const CXString& text) {
  *this = CExpressionValue();
  type_ = kString;
  text_ = text;
}

void CExpressionValue::setDate(unsigned seconds) {
  *this = CExpressionValue();
  type_ = kDate;
  value_ = seconds;
}

void CExpressionValue::setDateOnly(unsigned packed) {
  *this = CExpressionValue();
  type_ = kDateOnly;
  value_ = packed;
}

void CExpressionValue::setDateOnly(int year, unsigned month, unsigned day) {
  // The old payload is read before the reset below wipes it. If uiuMakeDateOnly refuses the three
  // parts, the value still becomes a date only, but with the payload it had before.
  unsigned packed = unsigned(value_);
  const bool made = uiuMakeDateOnly(year, month, day, &packed);
  const u64 kept = value_;
  *this = CExpressionValue();
  type_ = kDateOnly;
  value_ = made ? packed : kept;
}

void CExpressionValue::setTimeOnly(unsigned milliseconds) {
  *this = CExpressionValue();
  type_ = kTimeOnly;
  value_ = milliseconds;
}

void CExpressionValue::setTimeSpan(int64 count, tTimeSpanUnit unit) {
  *this = CExpressionValue();
  type_ = kTimeSpan;
  value_ = u64(count);
  unit_ = unit;
}

void CExpressionValue::setError(const char* format, ...) {
  char message[1023];
  va_list arguments;
  va_start(arguments, format);
  // Formatted into a local buffer before the reset, since an argument may point into this value's
  // own text. At most 1022 characters and the terminating zero fit.
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  *this = CExpressionValue();
  type_ = kError;
  text_ = message;
}

// ---- Queries

bool CExpressionValue::isError(const char** message) const {
  if (type_ != kError) return false;
  if (message) *message = text_.getCharBuf();
  return !text_.isEmpty();
}

// The getters do not convert: a value of another kind gives 0 or an empty text. Callers that want
// a conversion use toType first.
int64 CExpressionValue::getInt64() const { return type_ == kInteger ? int64(value_) : 0; }

double CExpressionValue::getFloat64() const {
  double value = 0;
  if (type_ == kReal) std::memcpy(&value, &value_, sizeof value);
  return value;
}

CXString CExpressionValue::getString() const { return type_ == kString ? text_ : CXString(); }

unsigned CExpressionValue::getDate() const { return type_ == kDate ? unsigned(value_) : 0; }

unsigned CExpressionValue::getDateOnly() const { return type_ == kDateOnly ? unsigned(value_) : 0; }

void CExpressionValue::getDateOnly(int* year, unsigned* month, unsigned* day) const {
  const bool dateOnly = type_ == kDateOnly;
  *year = dateOnly ? uiuGetDateOnlyYear(unsigned(value_)) : 0;
  *month = dateOnly ? uiuGetDateOnlyMonth(unsigned(value_)) : 0;
  *day = dateOnly ? uiuGetDateOnlyDay(unsigned(value_)) : 0;
}

unsigned CExpressionValue::getTimeOnly() const { return type_ == kTimeOnly ? unsigned(value_) : 0; }

// The count is in the unit handed out, not in seconds: 2 hours give 2 and kHours. A caller that
// passes null for the unit cannot tell the two apart.
int64 CExpressionValue::getTimeSpan(tTimeSpanUnit* unit) const {
  const bool timeSpan = type_ == kTimeSpan;
  if (unit) *unit = timeSpan ? unit_ : kSeconds;
  return timeSpan ? int64(value_) : 0;
}

bool CExpressionValue::evalAsBool() const {
  switch (type_) {
    case kNull:
    case kError: return false;
    // Only emptiness counts, so the text "0" is true.
    case kString: return !text_.isEmpty();
    // Compared as a number because negative zero has a non-zero bit pattern yet must be false. NaN
    // differs from 0 and is true.
    case kReal: return getFloat64() != 0.0;
    case kInteger:
    case kTimeSpan: return value_ != 0;
    case kDate:
    case kDateOnly:
    case kTimeOnly: return unsigned(value_) != 0;
  }
  return false;
}

// ---- Conversions

CExpressionValue CExpressionValue::toType(tValueType type) const {
  // The order of these four tests sets the rules for null and error: asking for null or error
  // gives a fresh empty value, even from an error, while an error asked for another kind comes
  // back unchanged with its message.
  if (type == type_) return *this;
  if (type == kNull) return CExpressionValue();
  if (type == kError) return CExpressionValue();
  if (type_ == kError) return *this;
  // Two readings of one payload: signed 64 bits for integers and time spans, the low 32 bits for
  // the date and time kinds. For a real both are meaningless, so that case goes through
  // getFloat64.
  const int64 integer = int64(value_);
  const unsigned number = unsigned(value_);
  switch (type_) {
    case kNull:
      // Null becomes an empty text; the other kinds get an error, not a zero.
      return type == kString ? stringValue(CXString()) : cannotConvert(kNull, type);
    case kString:
      switch (type) {
        case kInteger: {
          long long n = 0;
          text_.stringToInt64(&n);
          return integerValue(n);
        }
        case kReal: return realValue(textToReal(text_));
        case kDate: return textToDate(text_);
        case kDateOnly: return textToDateOnly(text_);
        case kTimeOnly: return textToTimeOnly(text_);
        case kTimeSpan: return textToTimeSpan(text_);
        default: break;
      }
      break;
    case kInteger:
      switch (type) {
        case kString: return stringValue(CXString(static_cast<long long>(integer)));
        case kReal: return realValue(double(integer));
        // Just the low 32 bits survive, so an integer of -1 becomes the date 4294967295.
        case kDate: return made([&](CExpressionValue& v) { v.setDate(number); });
        case kTimeSpan: return made([&](CExpressionValue& v) { v.setTimeSpan(integer, kSeconds); });
        default: return cannotConvert(kInteger, type);
      }
    case kReal:
      switch (type) {
        case kString: return stringValue(realText(getFloat64()));
        // The fraction is dropped toward zero, so -2.7 gives -2, and NaN gives 0.
        case kInteger: return integerValue(truncateToInt64(getFloat64()));
        case kTimeSpan: return made([&](CExpressionValue& v) { v.setTimeSpan(truncateToInt64(getFloat64()), kSeconds); });
        default: return cannotConvert(kReal, type);
      }
    case kDate:
      switch (type) {
        case kString: {
          CXString text;
          CStringUtils::formatDateTimeUniversal(number, &text);
          return stringValue(text);
        }
        case kInteger: return integerValue(number);
        case kReal: return realValue(number);
        case kDateOnly: {
          unsigned day = 0, time = 0;
          // Splits the moment into day and time of day; the time is dropped, so converting back
          // does not restore it.
          dateToDateTime(number, &day, &time, nullptr);
          return made([&](CExpressionValue& v) { v.setDateOnly(day); });
        }
        default: return cannotConvert(kDate, type);
      }
    case kDateOnly:
      switch (type) {
        case kString: {
          CXString text;
          uiuDateOnlyToUniversalStr(number, &text);
          return stringValue(text);
        }
        // This is the packed form, not a count of days, so differences between two such integers
        // are not lengths of time.
        case kInteger: return integerValue(number);
        case kReal: return realValue(number);
        case kDate: return dateOnlyToDate(number);
        default: return cannotConvert(kDateOnly, type);
      }
    case kTimeOnly:
      switch (type) {
        case kString: {
          CXString text;
          uiuTimeOnlyToUniversalStr(number, &text);
          return stringValue(text);
        }
        case kInteger: return integerValue(number);
        case kReal: return realValue(number);
        // Whole seconds only: 1999 milliseconds become 1 second.
        case kTimeSpan: return made([&](CExpressionValue& v) { v.setTimeSpan(number / 1000, kSeconds); });
        default: return cannotConvert(kTimeOnly, type);
      }
    case kTimeSpan:
      switch (type) {
        case kString: return stringValue(timeSpanText(integer, unit_));
        // The integer is the bare count and loses the unit, whereas the real below is in seconds:
        // 2 hours give 2 here and 7200 there.
        case kInteger: return integerValue(integer);
        case kReal: return realValue(double(integer) * secondsPerUnit(unit_));
        case kTimeOnly: return timeSpanToTimeOnly(integer, unit_);
        default: return cannotConvert(kTimeSpan, type);
      }
    case kError: break;
  }
  return *this;
}
