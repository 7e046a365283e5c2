// What the formula tests share: values made in one call, a text that shows
// a value's kind and payload (so that tables compare one string), and the
// process's time zone and ICU locale set for a scope.

#ifndef VELMORA_CLASSES_TESTS_EXPRESSION_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_EXPRESSION_TEST_SUPPORT_H

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "ExpressionParser.h"
#include "TestStrings.h"

typedef CExpressionValue V;

inline V nullValue() { return V(); }
inline V integer(int64 n) {
  V v;
  v.setInt64(n);
  return v;
}
inline V real(double x) {
  V v;
  v.setFloat64(x);
  return v;
}
inline V text(const char* utf8) {
  V v;
  v.setString(CXString(utf8));
  return v;
}
inline V error(const char* message) {
  V v;
  v.setError("%s", message);
  return v;
}
inline V date(unsigned seconds) {
  V v;
  v.setDate(seconds);
  return v;
}
inline V dateOnly(int year, unsigned month, unsigned day) {
  V v;
  v.setDateOnly(year, month, day);
  return v;
}
inline V timeOnly(unsigned milliseconds) {
  V v;
  v.setTimeOnly(milliseconds);
  return v;
}
inline V timeSpan(int64 count, V::tTimeSpanUnit unit) {
  V v;
  v.setTimeSpan(count, unit);
  return v;
}

// "integer 5", "real 3.5", "string a1", "error zero divide", "date 86400",
// "dateonly 2024-2-1", "timeonly 1000", "timespan 90m", "null".
inline std::string describe(const V& value) {
  char buffer[64];
  switch (value.getType()) {
    case V::kNull: return "null";
    case V::kError: {
      const char* message = "";
      value.isError(&message);
      return std::string("error ") + message;
    }
    case V::kString: return "string " + utf8Of(value.getString());
    case V::kInteger: return "integer " + std::to_string(value.getInt64());
    case V::kReal: std::snprintf(buffer, sizeof buffer, "real %.17g", value.getFloat64()); return buffer;
    case V::kDate: return "date " + std::to_string(value.getDate());
    case V::kDateOnly: {
      int year = 0;
      unsigned month = 0, day = 0;
      value.getDateOnly(&year, &month, &day);
      std::snprintf(buffer, sizeof buffer, "dateonly %d-%u-%u", year, month, day);
      return buffer;
    }
    case V::kTimeOnly: return "timeonly " + std::to_string(value.getTimeOnly());
    case V::kTimeSpan: {
      V::tTimeSpanUnit unit = V::kSeconds;
      const int64 count = value.getTimeSpan(&unit);
      return "timespan " + std::to_string(count) + "smhDWMY"[unit];
    }
  }
  return "?";
}

// The C library's zone (TZ) and ICU's default zone and locale, set for a
// scope and restored after it. ICU reads TZ once, so its zone is set too.
class LocalTimeScope {
 public:
  LocalTimeScope(const char* posixZone, const char* icuZone, const char* locale = "en_US")
      : previousZone_(icu::TimeZone::createDefault()), previousLocale_(icu::Locale::getDefault()) {
    if (const char* zone = std::getenv("TZ")) {
      hadTZ_ = true;
      previousTZ_ = zone;
    }
    setenv("TZ", posixZone, 1);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icuZone));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
  }
  ~LocalTimeScope() {
    if (hadTZ_) {
      setenv("TZ", previousTZ_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    icu::TimeZone::adoptDefault(previousZone_.release());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(previousLocale_, status);
  }
  LocalTimeScope(const LocalTimeScope&) = delete;
  LocalTimeScope& operator=(const LocalTimeScope&) = delete;

 private:
  std::unique_ptr<icu::TimeZone> previousZone_;
  icu::Locale previousLocale_;
  bool hadTZ_ = false;
  std::string previousTZ_;
};

#endif  // VELMORA_CLASSES_TESTS_EXPRESSION_TEST_SUPPORT_H
