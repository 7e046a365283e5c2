// Date values of the query language: relative values ($today, $now and
// their differences), plain seconds, the locale's date styles and the
// universal form, on a machine at UTC+3 (no daylight saving) in en_US.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "queries/ExpressionTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"

namespace {

constexpr unsigned kDateUnreadable = 45253;
constexpr unsigned kZoneOffset = 3 * 3600;
constexpr unsigned kDay = 86400;
// 2024-01-15 00:00 at UTC+3.
constexpr unsigned kJan15Local = 1705276800 - kZoneOffset;

class QueryDateValue : public testing::Test {
 protected:
  // The value read, with the options flags (which start at 4, a flag of
  // the caller's that must stay), or "error <number> <parameter>".
  std::string read(const char* text, unsigned* time, tDateFormatCache* cache = nullptr) {
    unsigned options = 4;
    if (!quDateValueFromString(CXString(text), CXString("en_US"), time, &options, cache)) {
      const std::string param = pendingErrorParam();
      return "error " + std::to_string(takeError()) + " " + param;
    }
    return "options " + std::to_string(options);
  }

  LocalTimeScope zone_{"<+03>-3", "Etc/GMT-3"};
};

unsigned localMidnightOf(unsigned instant) { return instant - (instant + kZoneOffset) % kDay; }

TEST_F(QueryDateValue, RelativeValuesCountFromTheLocalDayOrFromNow) {
  struct tCase {
    const char* text;
    bool fromToday;
    long long offset;
    unsigned options;
  };
  const std::vector<tCase> cases = {
      {"$today", true, 0, 4},
      {"$TODAY-1d", true, -1LL * kDay, 4},
      {"$today+7", true, 7LL * kDay, 4},
      {"$today-1d2", true, -3LL * kDay, 4},
      {"$today-d", true, 0, 4},
      {"$now+", false, 0, 5},
      {"$now", false, 0, 5},
      {"$Now-2h30m", false, -9000, 5},
      {"$now+1d1h1m1s", false, 90061, 5},
      {"$now+90", false, 90, 5},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    const unsigned before = unsigned(std::time(nullptr));
    unsigned time = 0;
    ASSERT_EQ("options " + std::to_string(c.options), read(c.text, &time));
    const unsigned after = unsigned(std::time(nullptr));
    if (c.fromToday) {
      // Midnight may pass between the two readings of the clock.
      EXPECT_TRUE(time == unsigned(localMidnightOf(before) + c.offset) ||
                  time == unsigned(localMidnightOf(after) + c.offset));
    } else {
      EXPECT_LE(unsigned(before + c.offset), time);
      EXPECT_GE(unsigned(after + c.offset), time);
    }
  }
}

TEST_F(QueryDateValue, SecondsAndTheUniversalFormAreRead) {
  struct tCase {
    const char* text;
    unsigned time;
    unsigned options;
  };
  const std::vector<tCase> cases = {
      {"1705276800", 1705276800, 5},
      {"+60", 60, 5},
      {"-1", 0xFFFFFFFF, 5},
      {"2024-01-15", kJan15Local, 4},
      {"2024-01-15 13:45:10", kJan15Local + 13 * 3600 + 45 * 60 + 10, 5},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned time = 0;
    EXPECT_EQ("options " + std::to_string(c.options), read(c.text, &time));
    EXPECT_EQ(c.time, time);
  }
}

TEST_F(QueryDateValue, TheLocalesDateStylesAreReadAndTheirFormattersKept) {
  const unsigned afternoon = kJan15Local + 15 * 3600 + 4 * 60;
  CInterfacePtr<CLocaleDescriptor> locale;
  ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString("en_US"), &locale));
  struct tCase {
    CDateFormat::tFormatStyle date;
    CDateFormat::tFormatStyle time;
    unsigned expected;
  };
  const std::vector<tCase> cases = {
      {CDateFormat::kStyleShort, CDateFormat::kStyleShort, afternoon},
      {CDateFormat::kStyleMedium, CDateFormat::kStyleMedium, afternoon},
      {CDateFormat::kStyleMedium, CDateFormat::kStyleNone, kJan15Local},
  };
  for (const tCase& c : cases) {
    CInterfacePtr<CDateFormat> format;
    ASSERT_EQ(1, CDateFormat::newObject(c.date, c.time, locale, &format));
    CXString text;
    format->format(afternoon, &text);
    SCOPED_TRACE(utf8Of(text));
    tDateFormatCache cache;
    unsigned time = 0;
    EXPECT_EQ("options 4", read(text.getCharBuf(), &time, &cache)) << "a localised value carries no time flag";
    EXPECT_EQ(c.expected, time);
    EXPECT_LE(1u, cache.size());
    const unsigned kept = cache.size();
    EXPECT_EQ("options 4", read(text.getCharBuf(), &time, &cache));
    EXPECT_EQ(kept, cache.size()) << "the formatters made are taken from the cache";
  }
}

TEST_F(QueryDateValue, UnreadableValuesAreError45253WithTheText) {
  for (const char* text : {"", "yesterday", "$today-7h", "$today 1", "$now-2x", "$now5", "+", "1.5",
                           "$now+99999999999d"}) {
    SCOPED_TRACE(text);
    unsigned time = 77;
    EXPECT_EQ("error " + std::to_string(kDateUnreadable) + " " + text, read(text, &time));
    EXPECT_EQ(77u, time);
  }
}

TEST_F(QueryDateValue, OnlyTheFirst255BytesAreRead) {
  // The letter after 255 bytes of digits is never seen.
  unsigned time = 0;
  EXPECT_EQ("options 5", read(("+" + std::string(253, '0') + "7x").c_str(), &time));
  EXPECT_EQ(7u, time);
}

}  // namespace
