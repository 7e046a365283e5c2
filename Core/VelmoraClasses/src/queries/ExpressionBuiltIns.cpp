// The built-in functions of the formula language (g_builtInFunctions).
// Each receives the evaluator as its user data, for the time biases and
// the first day of the week. Arguments are converted to the kind a
// function needs, and a conversion error is the function's result.

#include <cstdio>
#include <cstring>

#include "ExpressionParser.h"
#include "oiuTime.h"
#include "uiuDateTime.h"

namespace {

typedef CExpressionValue V;
typedef std::vector<CExpressionValue> tArguments;

const CExpressionParser* evaluatorOf(void* userData) { return static_cast<const CExpressionParser*>(userData); }

// False, with the result "error in function <name>()", when fewer than
// `count` arguments are there.
bool hasArguments(V* result, const tArguments& arguments, size_t count, const char* name) {
  if (arguments.size() >= count) return true;
  result->setError("error in function %s()", name);
  return false;
}

// Argument `index` converted to `type`; false, with the conversion error as
// the result, when it does not convert.
bool argumentAs(V* result, const tArguments& arguments, size_t index, V::tValueType type, V* out) {
  *out = arguments[index].toType(type);
  if (out->getType() != V::kError) return true;
  *result = *out;
  return false;
}

// Argument `index` as an integer, or `fallback` when there is no such
// argument.
bool integerArgument(V* result, const tArguments& arguments, size_t index, int64 fallback, int64* out) {
  V value;
  if (index >= arguments.size()) {
    *out = fallback;
    return true;
  }
  if (!argumentAs(result, arguments, index, V::kInteger, &value)) return false;
  *out = value.getInt64();
  return true;
}

// Argument `index` as a text.
bool textArgument(V* result, const tArguments& arguments, size_t index, CXString* out) {
  V value;
  if (!argumentAs(result, arguments, index, V::kString, &value)) return false;
  *out = value.getString();
  return true;
}

// ---- Arithmetic over all arguments

void sum(V* result, const tArguments& arguments, void* userData) {
  if (!hasArguments(result, arguments, 2, "sum")) return;
  *result = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) *result = result->add(arguments[i], evaluatorOf(userData));
}

// The first argument, replaced by each further one that compares `wanted`
// against it.
template <int kWanted>
void extreme(V* result, const tArguments& arguments, void*) {
  if (!hasArguments(result, arguments, 2, kWanted < 0 ? "min" : "max")) return;
  *result = arguments[0];
  for (size_t i = 1; i < arguments.size(); ++i) {
    const V order = arguments[i].compareTo(*result);
    if (order.getType() == V::kError) {
      *result = order;
      return;
    }
    if (order.getInt64() == kWanted) *result = arguments[i];
  }
}

// ---- Conversions and time spans

const char* conversionName(V::tValueType type) {
  return type == V::kInteger ? "integer" : type == V::kDate ? "date" : "dateOnly";
}

template <V::tValueType kType>
void convert(V* result, const tArguments& arguments, void*) {
  if (!hasArguments(result, arguments, 1, conversionName(kType))) return;
  *result = arguments[0].toType(kType);
}

const char* const kUnitNames[] = {"seconds", "minutes", "hours", "days", "weeks", "months", "years"};

template <V::tTimeSpanUnit kUnit>
void timeSpan(V* result, const tArguments& arguments, void*) {
  int64 count = 0;
  if (!hasArguments(result, arguments, 1, kUnitNames[kUnit])) return;
  if (!integerArgument(result, arguments, 0, 0, &count)) return;
  result->setTimeSpan(count, kUnit);
}

// ---- Dates

void now(V* result, const tArguments&, void*) { result->setDate(oiuCurrentTime()); }

enum tPeriod { kMinute, kHour, kDay, kWeek, kMonth, kYear };
const char* const kPeriodNames[] = {"startOfMinute", "startOfHour",  "startOfDay",
                                    "startOfWeek",   "startOfMonth", "startOfYear"};

// Local midnight of a day, week, month or year as the client's calendar
// has it.
bool startOfLocalPeriod(tPeriod period, unsigned date, const CExpressionParser* evaluator, unsigned* start) {
  unsigned day = 0, time = 0;
  if (!dateToDateTime(date, &day, &time, evaluator)) return false;
  const int year = uiuGetDateOnlyYear(day);
  if (period == kMonth) uiuMakeDateOnly(year, uiuGetDateOnlyMonth(day), 1, &day);
  if (period == kYear) uiuMakeDateOnly(year, 1, 1, &day);
  return dateTimeToDate(day, 0, start, evaluator);
}

// The week starts on the evaluator's first day of the week; days are
// counted in the client's bias.
unsigned startOfWeek(unsigned date, const CExpressionParser* evaluator) {
  const unsigned bias = unsigned(evaluator->getClientLocalTimeBias());
  const unsigned day = (date + bias) / 86400;
  const int weekday = int((day + 4) % 7);  // 1970-01-01 was a Thursday
  const int first = evaluator->getFirstDayOfWeek();
  const unsigned firstDay = day + unsigned(first - weekday) - (weekday < first ? 7 : 0);
  return firstDay * 86400 - bias;
}

template <tPeriod kPeriod>
void startOf(V* result, const tArguments& arguments, void* userData) {
  unsigned date = oiuCurrentTime();
  if (!arguments.empty()) {
    V given;
    if (!argumentAs(result, arguments, 0, V::kDate, &given)) return;
    date = given.getDate();
  }
  const CExpressionParser* evaluator = evaluatorOf(userData);
  unsigned start = date;
  switch (kPeriod) {
    case kMinute:
      start = date - date % 60;
      break;
    case kHour:
      start = date - date % 3600;
      break;
    case kWeek:
      start = startOfWeek(date, evaluator);
      break;
    default:
      if (!startOfLocalPeriod(kPeriod, date, evaluator, &start)) {
        result->setError("error in function %s()", kPeriodNames[kPeriod]);
        return;
      }
  }
  result->setDate(start);
}

// ---- "string"

// Reads a decimal width or precision; false when it exceeds what the output
// can hold.
bool readFieldNumber(const char** pattern) {
  int value = 0;
  for (; **pattern >= '0' && **pattern <= '9'; ++*pattern) {
    value = value * 10 + (**pattern - '0');
    if (value > 1023) return false;
  }
  return true;
}

// Whether a conversion with its length modifier reads exactly the argument
// that is passed for `type`: a UTF-8 text, an int or a double.
bool suits(V::tValueType type, const char* modifier, size_t modifierLength, char conversion) {
  const auto modifierIs = [&](const char* expected) {
    return modifierLength == std::strlen(expected) && std::strncmp(modifier, expected, modifierLength) == 0;
  };
  switch (type) {
    case V::kString:
      return modifierIs("") && conversion == 's';
    case V::kInteger:
      return (modifierIs("") || modifierIs("h") || modifierIs("hh")) && std::strchr("di", conversion);
    case V::kReal:
      return (modifierIs("") || modifierIs("l")) && std::strchr("fFeEgG", conversion);
    default:
      return false;
  }
}

// A pattern that the formatter may be given for a value of `type`: literal
// text, "%%" and exactly one conversion of flags, a decimal width and
// precision, and a conversion suited to the value. "*", "%n" and length
// modifiers that do not fit the value are refused, so that the formatter
// never reads an argument it was not given.
bool isSafePattern(const char* pattern, V::tValueType type) {
  int conversions = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') continue;
    if (*++p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    if (!readFieldNumber(&p)) return false;
    if (*p == '.' && !readFieldNumber(&++p)) return false;
    const char* modifier = p;
    while (*p && std::strchr("hlLqjzt", *p)) ++p;
    if (!*p || !suits(type, modifier, size_t(p - modifier), *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

void formatValue(V* result, const V& value, const CXString& pattern) {
  const char* format = pattern.getCharBuf();
  if (!format || !isSafePattern(format, value.getType())) {
    result->setError("error in function string()");
    return;
  }
  char output[1024];
  int written;
  if (value.getType() == V::kString) {
    const CXString text = value.getString();
    written = std::snprintf(output, sizeof output, format, text.getCharBuf());
  } else if (value.getType() == V::kInteger) {
    written = std::snprintf(output, sizeof output, format, int(value.getInt64()));
  } else {
    written = std::snprintf(output, sizeof output, format, value.getFloat64());
  }
  if (written < 0) {
    result->setError("error in function string()");
    return;
  }
  result->setString(CXString(output));
}

void replaceNumber(CXString* text, const char* token, const char* format, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, number);
  text->replaceAllSubstrings(CXString(token), CXString(digits));
}

// Fills the date tokens of the pattern from the date broken down in the
// machine's local time.
void formatDate(V* result, unsigned date, CXString text) {
  tm local = {};
  if (!oiuTimeToTM(date, &local)) {
    result->setError("error in function string()");
    return;
  }
  static const char kUpperMarker[] = "[?{&$]";
  static const char kLowerMarker[] = "[?{&!]";
  text.replaceAllSubstrings(CXString("AM/PM"), CXString(kUpperMarker));
  text.replaceAllSubstrings(CXString("am/pm"), CXString(kLowerMarker));
  const bool twelveHours = text.indexOf(CXString(kUpperMarker)) >= 0 || text.indexOf(CXString(kLowerMarker)) >= 0;
  const int hour = twelveHours && local.tm_hour % 12 == 0 ? 12 : twelveHours ? local.tm_hour % 12 : local.tm_hour;
  const int shortYear = local.tm_year >= 100 ? local.tm_year - 100 : local.tm_year;
  const struct {
    const char* token;
    const char* format;
    int value;
  } kTokens[] = {
      {"YYYY", "%4.4d", local.tm_year + 1900},
      {"YY", "%2.2d", shortYear},
      {"MM", "%2.2d", local.tm_mon + 1},
      {"M", "%d", local.tm_mon + 1},
      {"DD", "%2.2d", local.tm_mday},
      {"D", "%d", local.tm_mday},
      {"hh", "%2.2d", hour},
      {"h", "%d", hour},
      {"mm", "%2.2d", local.tm_min},
      {"m", "%d", local.tm_min},
      {"ss", "%2.2d", local.tm_sec},
      {"s", "%d", local.tm_sec},
  };
  for (const auto& token : kTokens) replaceNumber(&text, token.token, token.format, token.value);
  const bool morning = local.tm_hour < 12;
  text.replaceAllSubstrings(CXString(kUpperMarker), CXString(morning ? "AM" : "PM"));
  text.replaceAllSubstrings(CXString(kLowerMarker), CXString(morning ? "am" : "pm"));
  result->setString(text);
}

void string(V* result, const tArguments& arguments, void*) {
  if (!hasArguments(result, arguments, 1, "string")) return;
  const V& value = arguments[0];
  if (arguments.size() < 2) {
    *result = value.toType(V::kString);
    return;
  }
  if (arguments[1].getType() != V::kString) {
    result->setError("illegal type of format parameter, expected string");
    return;
  }
  switch (value.getType()) {
    case V::kString:
    case V::kInteger:
    case V::kReal:
      formatValue(result, value, arguments[1].getString());
      break;
    case V::kDate:
      formatDate(result, value.getDate(), arguments[1].getString());
      break;
    default:
      *result = value.toType(V::kString);
  }
}

// ---- Texts

void length(V* result, const tArguments& arguments, void*) {
  CXString text;
  if (!hasArguments(result, arguments, 1, "length") || !textArgument(result, arguments, 0, &text)) return;
  result->setInt64(text.length());
}

void substring(V* result, const tArguments& arguments, void*) {
  CXString text;
  int64 start = 0, count = 0;
  if (!hasArguments(result, arguments, 2, "subString") || !textArgument(result, arguments, 0, &text) ||
      !integerArgument(result, arguments, 1, 0, &start) ||
      !integerArgument(result, arguments, 2, text.length(), &count)) {
    return;
  }
  result->setString(text.substring(unsigned(start), unsigned(count)));
}

// A start read as a signed 32-bit number; before the text means its start.
u32 searchStart(int64 start) { return int32(start) < 0 ? 0 : u32(int32(start)); }

void indexOf(V* result, const tArguments& arguments, void*) {
  CXString text, search;
  int64 start = 0;
  if (!hasArguments(result, arguments, 2, "indexOf") || !textArgument(result, arguments, 0, &text) ||
      !textArgument(result, arguments, 1, &search) || !integerArgument(result, arguments, 2, 0, &start)) {
    return;
  }
  result->setInt64(text.indexOf(search, searchStart(start)));
}

void lastIndexOf(V* result, const tArguments& arguments, void*) {
  CXString text, search;
  int64 limit = 0;
  if (!hasArguments(result, arguments, 2, "lastIndexOf") || !textArgument(result, arguments, 0, &text) ||
      !textArgument(result, arguments, 1, &search) || !integerArgument(result, arguments, 2, -1, &limit)) {
    return;
  }
  result->setInt64(text.lastIndexOf(search, u32(limit)));
}

void replace(V* result, const tArguments& arguments, void*) {
  CXString text, search, replacement;
  if (!hasArguments(result, arguments, 3, "replace") || !textArgument(result, arguments, 0, &text) ||
      !textArgument(result, arguments, 1, &search) || !textArgument(result, arguments, 2, &replacement)) {
    return;
  }
  text.replaceAllSubstrings(search, replacement);
  result->setString(text);
}

template <bool kUpper>
void changeCase(V* result, const tArguments& arguments, void*) {
  CXString text;
  if (!hasArguments(result, arguments, 1, kUpper ? "toUpper" : "toLower") ||
      !textArgument(result, arguments, 0, &text)) {
    return;
  }
  if (kUpper) {
    text.toUpper();
  } else {
    text.toLower();
  }
  result->setString(text);
}

}  // namespace

const tExpressionFunction g_builtInFunctions[] = {
    {"sum", 2, 1000, sum},
    {"min", 2, 1000, extreme<-1>},
    {"max", 2, 1000, extreme<1>},
    {"integer", 1, 1, convert<V::kInteger>},
    {"now", 0, 0, now},
    {"startofminute", 0, 0, startOf<kMinute>},
    {"startofhour", 0, 0, startOf<kHour>},
    {"startofday", 0, 0, startOf<kDay>},
    {"startofweek", 0, 0, startOf<kWeek>},
    {"startofmonth", 0, 0, startOf<kMonth>},
    {"startofyear", 0, 0, startOf<kYear>},
    {"date", 1, 1, convert<V::kDate>},
    {"seconds", 1, 1, timeSpan<V::kSeconds>},
    {"minutes", 1, 1, timeSpan<V::kMinutes>},
    {"hours", 1, 1, timeSpan<V::kHours>},
    {"days", 1, 1, timeSpan<V::kDays>},
    {"weeks", 1, 1, timeSpan<V::kWeeks>},
    {"months", 1, 1, timeSpan<V::kMonths>},
    {"years", 1, 1, timeSpan<V::kYears>},
    {"string", 1, 2, string},
    {"length", 1, 1, length},
    {"substring", 2, 3, substring},
    {"indexof", 2, 3, indexOf},
    {"lastindexof", 2, 3, lastIndexOf},
    {"replace", 3, 3, replace},
    {"toupper", 1, 1, changeCase<true>},
    {"tolower", 1, 1, changeCase<false>},
    {"dateonly", 1, 1, convert<V::kDateOnly>},
};

const int g_builtInFunctionCount = int(sizeof g_builtInFunctions / sizeof g_builtInFunctions[0]);
