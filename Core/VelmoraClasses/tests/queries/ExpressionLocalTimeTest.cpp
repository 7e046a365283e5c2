// The local time of formulas: the machine runs at UTC+3 (no daylight
// saving), the client, whose bias the session's user information reports,
// at UTC-5, so that a client's day and the machine's day differ for part
// of every day.

#include <gtest/gtest.h>

#include <ostream>

#include "queries/ExpressionTestSupport.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "scSessionContext.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

namespace {

constexpr int kMachineBias = 3 * 3600;
constexpr int kClientBias = -5 * 3600;

class ClientTime : public testing::Test {
 protected:
  ClientTime() {
    user_.localTimeBias = kClientBias;
    user_.tellsLocalTimeBias = true;
  }

  FakeUserInfo user_;
};

class MachineZone {
 protected:
  LocalTimeScope zone_{"<+03>-3", "Etc/GMT-3"};
};

class LocalTime : public ClientTime, public MachineZone {};

TEST_F(LocalTime, AMonthLaterKeepsTheClientsDayAndTimeOfDay) {
  // 2024-04-30 22:30 for the client is 1 May for the machine: a month later
  // is 30 May for the client, where the machine's calendar would give 1 June.
  const unsigned evening = 1714534200;
  const unsigned monthLater = 1717126200;
  const unsigned yearLater = 1746070200;
  SessionScope session(&user_);
  CExpressionParser evaluator(nullptr, 0, nullptr);
  EXPECT_EQ(kClientBias, evaluator.getClientLocalTimeBias());
  EXPECT_EQ(kMachineBias, evaluator.getMyLocalTimeBias());

  EXPECT_EQ(monthLater, addTimeSpanToDate(evening, 1, V::kMonths, &evaluator));
  EXPECT_EQ(monthLater, addTimeSpanToDate(evening, 1, V::kMonths, nullptr));
  EXPECT_EQ(yearLater, addTimeSpanToDate(evening, 12, V::kMonths, &evaluator));
  EXPECT_EQ(evening, addTimeSpanToDate(monthLater, -1, V::kMonths, &evaluator));
  EXPECT_EQ(describe(date(monthLater)), describe(date(evening).add(timeSpan(1, V::kMonths), &evaluator)));
  EXPECT_EQ(describe(date(yearLater)), describe(date(evening).add(timeSpan(1, V::kYears), &evaluator)));
  EXPECT_EQ(describe(date(evening)), describe(date(yearLater).subtract(timeSpan(1, V::kYears), &evaluator)));
  EXPECT_EQ(describe(date(monthLater)), describe(evaluator.evaluate(CXString("date(1714534200) + months(1)"))));
  // Steps the calendar cannot take leave the date as it was.
  EXPECT_EQ(evening, addTimeSpanToDate(evening, 24, V::kMonths, &evaluator));
  EXPECT_EQ(evening, addTimeSpanToDate(evening, int64(1) << 40, V::kMonths, &evaluator));
}

TEST_F(LocalTime, DatesAndTheClientsDayAndTimeInvertEachOther) {
  const struct {
    unsigned date;
    const char* day;
    unsigned time;
  } cases[] = {
      {172800, "dateonly 1970-1-2", 19 * 3600000},
      {1705375800, "dateonly 2024-1-15", (22 * 3600 + 30 * 60) * 1000},
      {1719835200, "dateonly 2024-7-1", 7 * 3600000},
      {1709776800, "dateonly 2024-3-6", 21 * 3600000},
  };
  SessionScope session(&user_);
  CExpressionParser evaluator(nullptr, 0, nullptr);
  for (const auto& c : cases) {
    unsigned day = 0, time = 0, back = 0;
    ASSERT_EQ(1, dateToDateTime(c.date, &day, &time, &evaluator));
    V dayValue;
    dayValue.setDateOnly(day);
    EXPECT_EQ(c.day, describe(dayValue)) << c.date;
    EXPECT_EQ(c.time, time) << c.date;
    ASSERT_EQ(1, dateTimeToDate(day, time, &back, &evaluator));
    EXPECT_EQ(c.date, back);
  }
  // The client's midnight of a date only is the date that breaks down to it.
  EXPECT_EQ("date 1709701200", describe(dateOnly(2024, 3, 6).toType(V::kDate)));
  EXPECT_EQ("dateonly 2024-3-6", describe(date(1709776800).toType(V::kDateOnly)));
}

TEST_F(LocalTime, WithoutUserInformationTheClientIsTheMachine) {
  EXPECT_EQ(kMachineBias, getMyLocalTimeBias(nullptr));
  EXPECT_EQ(kMachineBias, getClientLocalTimeBias(nullptr));
  {
    uerResetError();
    SessionScope session(nullptr);
    EXPECT_EQ(kMachineBias, getClientLocalTimeBias(nullptr));
    unsigned number = 0;
    uerGetError(&number);
    EXPECT_EQ(0u, number);
  }
  user_.tellsLocalTimeBias = false;
  SessionScope session(&user_);
  EXPECT_EQ(kMachineBias, getClientLocalTimeBias(nullptr));
  EXPECT_EQ(kMachineBias, CExpressionParser(nullptr, 0, nullptr).getClientLocalTimeBias());
  unsigned day = 0, time = 0;
  ASSERT_EQ(1, dateToDateTime(1705375800, &day, &time, nullptr));  // 06:30 on the 16th at UTC+3
  EXPECT_EQ(16u, uiuGetDateOnlyDay(day));
  EXPECT_EQ(6u, uiuGetTimeOnlyHour(time));
}

// Each period starts at the client's local midnight, the week on the first
// day of the week of the locale's calendar.
struct PeriodStart {
  const char* locale;
  const char* formula;
  unsigned expected;
};

void PrintTo(const PeriodStart& c, std::ostream* out) { *out << c.locale << ": " << c.formula; }

class StartOfPeriod : public ClientTime, public testing::WithParamInterface<PeriodStart> {};

TEST_P(StartOfPeriod, IsTheClientsLocalMidnight) {
  const PeriodStart& c = GetParam();
  LocalTimeScope zone("<+03>-3", "Etc/GMT-3", c.locale);
  SessionScope session(&user_);
  CExpressionParser evaluator(nullptr, 0, nullptr);
  EXPECT_EQ(describe(date(c.expected)), describe(evaluator.evaluate(CXString(c.formula)))) << c.formula;
}

// 1709776800 is Wednesday 2024-03-06 21:00 for the client, 1710118800 Sunday
// 2024-03-10 20:00; the client's midnights are at 05:00 UTC.
INSTANTIATE_TEST_SUITE_P(ClientCalendar, StartOfPeriod,
                         testing::Values(PeriodStart{"en_US", "startofday(date(1709776800))", 1709701200},
                                         PeriodStart{"en_US", "startofmonth(date(1709776800))", 1709269200},
                                         PeriodStart{"en_US", "startofyear(date(1709776800))", 1704085200},
                                         PeriodStart{"en_US", "startofweek(date(1709776800))", 1709442000},
                                         PeriodStart{"en_US", "startofweek(date(1710118800))", 1710046800},
                                         PeriodStart{"de_DE", "startofweek(date(1709776800))", 1709528400},
                                         PeriodStart{"de_DE", "startofweek(date(1710118800))", 1709528400},
                                         PeriodStart{"de_DE", "startofweek(date(1709528400))", 1709528400}));

}  // namespace
