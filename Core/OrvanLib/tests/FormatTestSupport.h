// What the tests of the localised formats share: the process's time zone
// set for a scope, and locale descriptors held for a test.

#ifndef ORVANLIB_TESTS_FORMAT_TEST_SUPPORT_H
#define ORVANLIB_TESTS_FORMAT_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "CLocaleDescriptor.h"
#include "runtime/ObjectHeapOwner.h"

// A time zone for the C library (TZ, POSIX form) and ICU's default zone
// (an ICU zone ID), both restored at the end of the scope. ICU reads TZ
// once, so its default is set as well.
class TimeZoneScope {
 public:
  TimeZoneScope(const char* posixZone, const char* icuZone) : previousZone_(icu::TimeZone::createDefault()) {
    if (const char* zone = std::getenv("TZ")) {
      hadTZ_ = true;
      previousTZ_ = zone;
    }
    setenv("TZ", posixZone, 1);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icuZone));
  }
  ~TimeZoneScope() {
    if (hadTZ_) {
      setenv("TZ", previousTZ_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    icu::TimeZone::adoptDefault(previousZone_.release());
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::unique_ptr<icu::TimeZone> previousZone_;
  bool hadTZ_ = false;
  std::string previousTZ_;
};

// TZ=UTC for the C library and ICU's default zone UTC.
class UTCTimeZoneScope : public TimeZoneScope {
 public:
  UTCTimeZoneScope() : TimeZoneScope("UTC", "UTC") {}
};

// A descriptor of the locale identifier, held by the test.
inline ObjectHeapOwner<CLocaleDescriptor> localeDescriptor(const char* identifier) {
  CLocaleDescriptor* made = nullptr;
  EXPECT_EQ(1, CLocaleDescriptor::newObject(CXString(identifier), &made)) << identifier;
  return ObjectHeapOwner<CLocaleDescriptor>(made);
}

#endif  // ORVANLIB_TESTS_FORMAT_TEST_SUPPORT_H
