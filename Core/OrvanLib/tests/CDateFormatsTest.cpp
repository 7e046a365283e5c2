// The date-time, date-only and time-only formats.

#include <gtest/gtest.h>

#include <string>

#include "CDateFormat.h"
#include "CDateOnlyFormat.h"
#include "CTimeOnlyFormat.h"
#include "FormatTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "uiuDateTime.h"

namespace {

// The object `make(T** out)` makes, held by the test.
template <class T, class Make>
ObjectHeapOwner<T> made(Make make) {
  T* object = nullptr;
  // An EXPECT, because the ASSERT macros return without a value and do not compile in a function
  // that returns one.
  EXPECT_EQ(1, make(&object));
  return ObjectHeapOwner<T>(object);
}

ObjectHeapOwner<CDateFormat> universalFormat() {
  // The type is spelled out because it cannot be deduced from the lambda.
  return made<CDateFormat>([](CDateFormat** out) { return CDateFormat::newObjectForUniversalFormat(out); });
}

ObjectHeapOwner<CDateFormat> styleFormat(CDateFormat::tFormatStyle date, CDateFormat::tFormatStyle time,
                                         CLocaleDescriptor* locale) {
  // Capturing by reference is sound because made calls the lambda before this function returns.
  return made<CDateFormat>([&](CDateFormat** out) { return CDateFormat::newObject(date, time, locale, out); });
}

ObjectHeapOwner<CTimeOnlyFormat> timeOnlyFormat() {
  return made<CTimeOnlyFormat>([](CTimeOnlyFormat** out) { return CTimeOnlyFormat::newObject(out); });
}

unsigned dateOnly(int year, unsigned month, unsigned day) {
  // A day of 0 means no day, and a month of 0 neither month nor day: (2024, 3, 0) is March 2024
  // and (2024, 0, 0) the year alone.
  unsigned value = 0;
  EXPECT_EQ(1, uiuMakeDateOnly(year, month, day, &value));
  return value;
}

TEST(DateFormat, UniversalPatternRoundTripsInUTC) {
  // The pattern's text names no time zone, so the expected strings hold only while the zone is
  // UTC. The scope must outlive the format calls.
  const UTCTimeZoneScope utc;
  const auto format = universalFormat();
  // The last case is the largest 32-bit unsigned value. Read as signed it would be -1, the last
  // second of 1969, so it shows that seconds are unsigned all the way through.
  const struct {
    unsigned seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00"},
      {1000000000, "2001-09-09 01:46:40"},
      {4294967295u, "2106-02-07 06:28:15"},
  };
  for (const auto& c : cases) {
    CXString text("previous");
    EXPECT_EQ(1, format->format(c.seconds, &text));
    EXPECT_EQ(c.text, utf8Of(text));
    // A value that is in none of the cases, so a parse that reports success without storing a
    // result shows.
    unsigned seconds = 12345;
    EXPECT_EQ(1, format->parse(text, &seconds));
    EXPECT_EQ(c.seconds, seconds) << c.text;
  }
}

TEST(DateFormat, UniversalParseIgnoresTrailingTextAndReportsGarbage) {
  const UTCTimeZoneScope utc;
  const auto format = universalFormat();
  unsigned seconds = 0;
  EXPECT_EQ(1, format->parse(CXString("2001-09-09 01:46:40 and more"), &seconds));
  EXPECT_EQ(1000000000u, seconds);
  // Drops whatever the successful parse may have recorded, so that the 2 below can only come from
  // the garbage text. The failing parse leaves its output alone.
  takeError();
  seconds = 77;
  EXPECT_EQ(0, format->parse(CXString("no date"), &seconds));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(77u, seconds);
}

TEST(DateFormat, LocaleStylesFormatAndParseBack) {
  const UTCTimeZoneScope utc;
  const auto english = localeDescriptor("en_US");
  const auto format = styleFormat(CDateFormat::kStyleMedium, CDateFormat::kStyleMedium, english.get());
  CXString text;
  EXPECT_EQ(1, format->format(1000000000, &text));
  // Only the date is looked for, since the text ICU puts around the time can change with its
  // locale data. The parse below still checks the time: the medium style shows seconds, so nothing
  // is lost on the way back.
  EXPECT_NE(std::string::npos, utf8Of(text).find("Sep 9, 2001")) << utf8Of(text);
  unsigned seconds = 0;
  EXPECT_EQ(1, format->parse(text, &seconds));
  EXPECT_EQ(1000000000u, seconds);

  // With no time style the text is the date alone, so it can be compared whole.
  const auto dateOnlyFormat = styleFormat(CDateFormat::kStyleMedium, CDateFormat::kStyleNone, english.get());
  EXPECT_EQ(1, dateOnlyFormat->format(1000000000, &text));
  EXPECT_EQ("Sep 9, 2001", utf8Of(text));
}

TEST(TimeOnlyFormat, MillisecondsOnlyWhenPresent) {
  const auto format = timeOnlyFormat();
  // 3723004 is 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4 milliseconds. The fraction has three digits
  // or is left out, and hours do not wrap at 24: 100 hours show as 100.
  const struct {
    unsigned value;
    const char* text;
  } cases[] = {
      {3723004, "01:02:03.004"}, {3723000, "01:02:03"},         {0, "00:00:00"},
      {3723450, "01:02:03.450"}, {100 * 3600000u, "100:00:00"},
  };
  for (const auto& c : cases) {
    CXString text("previous");
    EXPECT_EQ(1, format->format(c.value, &text));
    EXPECT_EQ(c.text, utf8Of(text));
  }
}

TEST(TimeOnlyFormat, ReadsHoursAndMinutesAtLeast) {
  const auto format = timeOnlyFormat();
  // One digit per part is enough, so 7:5 is 7 hours 5 minutes, or 25500000. Hours without minutes
  // are refused, and a refusal keeps the 99 set before the call.
  const struct {
    const char* text;
    int result;
    unsigned value;
  } cases[] = {
      {"7:5", 1, 7 * 3600000u + 5 * 60000u},
      {"01:02:03.004", 1, 3723004},
      {"01:02:03", 1, 3723000},
      {"7", 0, 99},
      {"", 0, 99},
      {"x:5", 0, 99},
  };
  for (const auto& c : cases) {
    unsigned value = 99;
    EXPECT_EQ(c.result, format->parse(CXString(c.text), &value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
  // Unlike the universal date format, this one refuses text without recording an error.
  EXPECT_EQ(0u, takeError());
}

class DateOnlyFormat : public testing::Test {
 protected:
  void SetUp() override {
    CDateOnlyFormat* made = nullptr;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use format
    // without checking it.
    ASSERT_EQ(1, CDateOnlyFormat::newObject(english.get(), &made));
    format.reset(made);
  }
  std::string formatted(unsigned value) {
    CXString text;
    EXPECT_EQ(1, format->format(value, &text));
    return utf8Of(text);
  }

  // The order matters: the time zone and the locale are in place before SetUp makes the format,
  // and the format is destroyed before them.
  const UTCTimeZoneScope utc;
  ObjectHeapOwner<CLocaleDescriptor> english = localeDescriptor("en_US");
  ObjectHeapOwner<CDateOnlyFormat> format;
};

TEST_F(DateOnlyFormat, PartialDatesAndEras) {
  // A year alone or with a month is padded to four digits by the format itself, while a full date
  // takes the medium style of the locale.
  EXPECT_EQ("2024", formatted(dateOnly(2024, 0, 0)));
  EXPECT_EQ("0007", formatted(dateOnly(7, 0, 0)));
  EXPECT_EQ("03/2024", formatted(dateOnly(2024, 3, 0)));
  EXPECT_EQ("Mar 15, 2024", formatted(dateOnly(2024, 3, 15)));
  // Years before 1 show the year of their era, as ICU shows full dates:
  // year -43 is 44 B.C., year 0 is 1 B.C.
  EXPECT_EQ("0044 B.C.", formatted(dateOnly(-43, 0, 0)));
  EXPECT_EQ("03/0044 B.C.", formatted(dateOnly(-43, 3, 0)));
  // The shown year is 1 - year, here 1 - (-43) = 44. The full date does not pad it as the partial
  // forms do.
  EXPECT_EQ("Mar 15, 44 B.C.", formatted(dateOnly(-43, 3, 15)));
  EXPECT_EQ("0001 B.C.", formatted(dateOnly(0, 0, 0)));
  EXPECT_EQ("Mar 15, 1 B.C.", formatted(dateOnly(0, 3, 15)));
}

TEST_F(DateOnlyFormat, ParsesEveryForm) {
  // Blanks around the text and missing zero padding are accepted. A B.C. year is turned back the
  // same way, so 44 gives 1 - 44 = -43 and 1 gives 0.
  const struct {
    const char* text;
    int year;
    unsigned month, day;
  } cases[] = {
      {"2024", 2024, 0, 0},
      {"  0007 ", 7, 0, 0},
      {"44 B.C.", -43, 0, 0},
      {"1 B.C.", 0, 0, 0},
      {"03/2024", 2024, 3, 0},
      {"3/44 B.C.", -43, 3, 0},
      {"Mar 15, 2024", 2024, 3, 15},
      {"Mar 15, 0044 B.C.", -43, 3, 15},
      // Not the medium style: read in the short one (two-digit years).
      {"3/15/24", 2024, 3, 15},
  };
  for (const auto& c : cases) {
    unsigned value = 0;
    ASSERT_EQ(1, format->parse(CXString(c.text), &value)) << c.text;
    EXPECT_EQ(c.year, uiuGetDateOnlyYear(value)) << c.text;
    EXPECT_EQ(c.month, uiuGetDateOnlyMonth(value)) << c.text;
    EXPECT_EQ(c.day, uiuGetDateOnlyDay(value)) << c.text;
  }
  // A text that only a later attempt can read, such as 3/15/24, must not leave the error of an
  // earlier attempt behind.
  EXPECT_EQ(0u, takeError());
}

TEST_F(DateOnlyFormat, RefusesWhatIsNoDate) {
  // Among these are a month above 12, a month without a year, a number too large for 32 bits and
  // an era without a year. Each leaves the output as it was.
  for (const char* text : {"13/2024", "3/", "x/2024", "99999999999", "no date", "", "B.C."}) {
    unsigned value = 1234;
    EXPECT_EQ(0, format->parse(CXString(text), &value)) << text;
    EXPECT_EQ(1234u, value) << text;
  }
  // Clears the error state without checking it: which refusals record an error is left open here.
  takeError();
}

TEST_F(DateOnlyFormat, EveryFormReadsBackAsItself) {
  // Two-digit years are left out: the medium style reads them as years of
  // this century.
  const unsigned values[] = {dateOnly(2024, 2, 29), dateOnly(1999, 12, 31), dateOnly(2024, 0, 0),
                             dateOnly(2024, 3, 0),  dateOnly(-43, 0, 0),    dateOnly(-43, 3, 0),
                             dateOnly(0, 0, 0),     dateOnly(-1999, 3, 15), dateOnly(-100, 0, 0)};
  // The values cover a leap day, each partial form and both sides of year 1. Year -1999 shows as
  // 2000 B.C., which has four digits and so reads back in full.
  for (const unsigned value : values) {
    CXString text;
    ASSERT_EQ(1, format->format(value, &text));
    unsigned back = 0;
    EXPECT_EQ(1, format->parse(text, &back)) << utf8Of(text);
    // Comparing the packed values also checks that an absent month or day comes back as 0 and not
    // as 1.
    EXPECT_EQ(value, back) << utf8Of(text);
  }
}

}  // namespace
