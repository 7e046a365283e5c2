// The schedule rule of a backup job (BackupSchedule.h), in the time zone
// Europe/Berlin: weekday masks, periods counted from the start day, the
// fallback without weekdays, and the days on which daylight saving begins
// and ends. Times are UTC seconds of the local times their names give.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "options/BackupSchedule.h"
#include "uiuDateTime.h"

namespace {

// The zone `zone` while the scope lasts.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    const char* const kept = std::getenv("TZ");
    m_had = kept != nullptr;
    if (kept) m_kept = kept;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (m_had) {
      setenv("TZ", m_kept.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  bool m_had = false;
  std::string m_kept;
};

unsigned dateOnly(int year, unsigned month, unsigned day) {
  unsigned value = 0;
  EXPECT_EQ(1, uiuMakeDateOnly(year, month, day, &value));
  return value;
}

constexpr unsigned kMonday = 0x02;
constexpr unsigned kTwoAM = 7200000;
// Local times of March 2024, Monday the 4th being a start day.
constexpr unsigned kMonday11At0100 = 1710115200;
constexpr unsigned kMonday11At0159_59 = 1710118799;
constexpr unsigned kMonday11At0200 = 1710118800;
constexpr unsigned kMonday18At0200 = 1710723600;
constexpr unsigned kMonday25At0200 = 1711328400;
// Noon before the nights on which daylight saving begins and ends, and the
// local midnight after each plus 3:30 hours of clock time.
constexpr unsigned kMarch30Noon = 1711796400;
constexpr unsigned kMarch31MidnightPlus0330 = 1711852200;
constexpr unsigned kOctober26Noon = 1729936800;
constexpr unsigned kOctober27MidnightPlus0330 = 1729992600;

TEST(BackupScheduleTest, TheNextRunFollowsTheMaskThePeriodAndTheStartTime) {
  const TimeZoneScope zone("Europe/Berlin");
  const struct {
    const char* what;
    tBackupSchedule schedule;
    unsigned now;
    unsigned expected;
  } cases[] = {
      {"before the start time the day itself",
       {dateOnly(2024, 3, 4), kMonday, kTwoAM, 1},
       kMonday11At0159_59,
       kMonday11At0200},
      {"at the start time the next selected day",
       {dateOnly(2024, 3, 4), kMonday, kTwoAM, 1},
       kMonday11At0200,
       kMonday18At0200},
      {"every second week from the start day",
       {dateOnly(2024, 3, 4), kMonday, kTwoAM, 2},
       kMonday11At0100,
       kMonday18At0200},
      {"every second week, in the start week",
       {dateOnly(2024, 3, 11), kMonday, kTwoAM, 2},
       kMonday11At0100,
       kMonday11At0200},
      {"no weekday: a week and a period after the first day",
       {dateOnly(2024, 3, 4), 0, kTwoAM, 1},
       kMonday11At0100,
       kMonday25At0200},
      {"a stored period of 0 counts as one week",
       {dateOnly(2024, 3, 4), 0, kTwoAM, 0},
       kMonday11At0100,
       kMonday25At0200},
      {"a start day after the fallback", {dateOnly(2024, 6, 3), kMonday, kTwoAM, 1}, kMonday11At0100, kMonday25At0200},
      {"the day daylight saving begins",
       {dateOnly(2024, 3, 4), 127, 12600000, 1},
       kMarch30Noon,
       kMarch31MidnightPlus0330},
      {"the day daylight saving ends",
       {dateOnly(2024, 10, 1), 127, 12600000, 1},
       kOctober26Noon,
       kOctober27MidnightPlus0330},
      {"milliseconds of the start time do not count",
       {dateOnly(2024, 3, 4), kMonday, kTwoAM + 999, 1},
       kMonday11At0200,
       kMonday18At0200},
  };
  for (const auto& one : cases) {
    unsigned next = 0;
    ASSERT_EQ(1, calculateScheduledRunTime(one.schedule, one.now, &next)) << one.what;
    EXPECT_EQ(one.expected, next) << one.what;
  }
}

TEST(BackupScheduleTest, DayNumbersCountFrom1970InTheGregorianCalendar) {
  EXPECT_EQ(0u, getDayFromDateOnly(dateOnly(1970, 1, 1)));
  EXPECT_EQ(59u, getDayFromDateOnly(dateOnly(1970, 3, 1)));
  EXPECT_EQ(11017u, getDayFromDateOnly(dateOnly(2000, 3, 1))) << "2000 is a leap year";
  EXPECT_EQ(47482u, getDayFromDateOnly(dateOnly(2100, 1, 1)));
}

}  // namespace
