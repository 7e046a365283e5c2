/*
 * Checks the conversions between UTC seconds and local clock time, the current time and the first
 * day of the week. The conversion tests run in a fixed zone that the fixture puts into the
 * environment, so their expected numbers don't depend on the machine. The clock tests use the
 * machine's own settings and compare with the system clock or with a locale set for the moment.
 */
#include "oiuTime.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <string>

#include "uiuDateTime.h"

namespace {

// Runs each test in central European time (UTC+1, daylight saving UTC+2
// from the last Sunday of March to the last Sunday of October), whatever the
// machine's zone.
class LocalTime : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) previous_ = zone;
    // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. M3.5.0 means the last
    // Sunday of March and /3 a change at three o'clock. The C library takes the new zone over with
    // tzset.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (previous_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", previous_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string previous_;
};

constexpr unsigned kSummerNoonUTC = 1719835200;  // 2024-07-01 12:00:00 UTC
constexpr unsigned kWinterNoonUTC = 1705320000;  // 2024-01-15 12:00:00 UTC

TEST_F(LocalTime, BrokenDownLocalTime) {
  tm local = {};
  // Noon UTC plus two hours of summer time gives 14. Months count from 0 and years from 1900, so
  // July 2024 is 6 and 124.
  ASSERT_EQ(1, oiuTimeToTM(kSummerNoonUTC, &local));
  EXPECT_EQ(14, local.tm_hour);
  EXPECT_EQ(0, local.tm_min);
  EXPECT_EQ(1, local.tm_mday);
  EXPECT_EQ(6, local.tm_mon);
  EXPECT_EQ(124, local.tm_year);
  EXPECT_EQ(1, local.tm_wday);  // Monday
  EXPECT_GT(local.tm_isdst, 0);

  // The flag is set wrongly on purpose: taken at its word, 14:00 would be read as winter time and
  // give a result one hour too late.
  local.tm_isdst = 0;  // not consulted
  EXPECT_EQ(kSummerNoonUTC, oiuTMToTime(&local));
  ASSERT_EQ(1, oiuTimeToTM(kWinterNoonUTC, &local));
  EXPECT_EQ(13, local.tm_hour);
  EXPECT_EQ(0, local.tm_isdst);
  local.tm_isdst = 1;
  EXPECT_EQ(kWinterNoonUTC, oiuTMToTime(&local));
}

// The result is also stored through the pointer, which may be null. The last case lies in
// February, so 3600 is added to 2^32 - 1, and what remains in 32 bits is 3599.
TEST_F(LocalTime, ShiftsBetweenUTCAndLocalClockTime) {
  int out = 0;
  EXPECT_EQ(int(kSummerNoonUTC + 7200), oiuConvertDateToLocal(kSummerNoonUTC, &out));
  EXPECT_EQ(int(kSummerNoonUTC + 7200), out);
  EXPECT_EQ(int(kWinterNoonUTC + 3600), oiuConvertDateToLocal(kWinterNoonUTC, nullptr));
  EXPECT_EQ(int(kSummerNoonUTC), oiuConvertDateToUTC(kSummerNoonUTC + 7200, &out));
  EXPECT_EQ(int(kSummerNoonUTC), out);
  EXPECT_EQ(int(kWinterNoonUTC), oiuConvertDateToUTC(kWinterNoonUTC + 3600, &out));
  // Results wrap in 32 bits like the values.
  EXPECT_EQ(3599, oiuConvertDateToLocal(0xFFFFFFFFu, &out));
}

TEST_F(LocalTime, LocalMidnightOfADate) {
  EXPECT_EQ(1719784800u, uiuTimeFromDate(2024, 7, 1));   // 2024-06-30 22:00 UTC
  EXPECT_EQ(1705273200u, uiuTimeFromDate(2024, 1, 15));  // 2024-01-14 23:00 UTC
}

TEST(Clock, CurrentTimeAgreesWithTheSystemClock) {
  const time_t before = time(nullptr);
  const unsigned now = oiuCurrentTime();
  const double precise = oiuCurrentPreciseTime();
  EXPECT_GE(now, unsigned(before));
  // The margin of a minute allows for a slow machine between the two readings.
  EXPECT_LE(now, unsigned(before) + 60);
  EXPECT_GE(precise, double(before));
  EXPECT_LE(precise, double(before) + 60);
  EXPECT_EQ(1, oiuInit());
  oiuExit();
}

TEST(Clock, FirstDayOfWeekFollowsTheDefaultLocale) {
  const icu::Locale previous = icu::Locale::getDefault();
  // One status runs through all the locale changes. ICU leaves a failure in it standing, so the
  // single check at the end covers them.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US"), status);
  EXPECT_EQ(0, oiuGetFirstDayOfWeek());  // Sunday
  icu::Locale::setDefault(icu::Locale("de_DE"), status);
  EXPECT_EQ(1, oiuGetFirstDayOfWeek());  // Monday
  icu::Locale::setDefault(previous, status);
  EXPECT_TRUE(U_SUCCESS(status));
}

}  // namespace
