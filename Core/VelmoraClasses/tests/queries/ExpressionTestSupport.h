// What the formula tests share: values made in one call (the library's own
// makers under short names), a text that shows
// a value's kind and payload (so that tables compare one string), and the
// process's time zone and ICU locale set for a scope.

#ifndef VELMORA_CLASSES_TESTS_EXPRESSION_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_EXPRESSION_TEST_SUPPORT_H

#include <unicode/locid.h>

#include <cstdio>
#include <string>

#include "ExpressionParser.h"
#include "queries/ExpressionSupport.h"
#include "FormatTestSupport.h"
#include "TestStrings.h"

typedef CExpressionValue V;

using expression::integerValue;
using expression::realValue;

inline V nullValue() { return V(); }
inline V text(const char* utf8) { return expression::stringValue(CXString(utf8)); }
inline V error(const char* message) { return expression::errorValue(message); }
inline V date(unsigned seconds) { return expression::numberedValue(V::kDate, seconds); }
inline V dateOnly(int year, unsigned month, unsigned day) {
  V v;
  v.setDateOnly(year, month, day);
  return v;
}
inline V timeOnly(unsigned milliseconds) { return expression::numberedValue(V::kTimeOnly, milliseconds); }
inline V timeSpan(int64 count, V::tTimeSpanUnit unit) { return expression::timeSpanValue(count, unit); }

// "integer 5", "real 3.5", "string a1", "error zero divide", "date 86400",
// "dateonly 2024-2-1", "timeonly 1000", "timespan 90m", "null".
inline std::string describe(const V& value) {
  char buffer[64];
  switch (value.getType()) {
    case V::kNull:
      return "null";
    case V::kError: {
      const char* message = "";
      value.isError(&message);
      return std::string("error ") + message;
    }
    case V::kString:
      return "string " + utf8Of(value.getString());
    case V::kInteger:
      return "integer " + std::to_string(value.getInt64());
    case V::kReal:
      std::snprintf(buffer, sizeof buffer, "real %.17g", value.getFloat64());
      return buffer;
    case V::kDate:
      return "date " + std::to_string(value.getDate());
    case V::kDateOnly: {
      int year = 0;
      unsigned month = 0, day = 0;
      value.getDateOnly(&year, &month, &day);
      std::snprintf(buffer, sizeof buffer, "dateonly %d-%u-%u", year, month, day);
      return buffer;
    }
    case V::kTimeOnly:
      return "timeonly " + std::to_string(value.getTimeOnly());
    case V::kTimeSpan: {
      V::tTimeSpanUnit unit = V::kSeconds;
      const int64 count = value.getTimeSpan(&unit);
      return "timespan " + std::to_string(count) + "smhDWMY"[unit];
    }
  }
  return "?";
}

// The process's time zone (FormatTestSupport.h) and ICU's default locale,
// whose calendar gives the first day of the week, set for a scope.
class LocalTimeScope : public TimeZoneScope {
 public:
  LocalTimeScope(const char* posixZone, const char* icuZone, const char* locale = "en_US")
      : TimeZoneScope(posixZone, icuZone), previousLocale_(icu::Locale::getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
  }
  ~LocalTimeScope() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(previousLocale_, status);
  }

 private:
  icu::Locale previousLocale_;
};

#endif  // VELMORA_CLASSES_TESTS_EXPRESSION_TEST_SUPPORT_H
