// The string utilities: numbers, dates, data sizes and lengths in one call
// each, and CXString's date members built on them.

#include "CStringUtils.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "CDateFormat.h"
#include "ComponentTestSupport.h"
#include "FormatTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "configuration/CStringUtilsInternal.h"
#include "uiuDateTime.h"

namespace {

// Word ids for cstLoadUnitWord, used to build the expected data size texts.
constexpr unsigned kKilobytesWord = 201;
constexpr unsigned kMegabytesWord = 202;
constexpr unsigned kGigabytesWord = 203;

// English, with the unit words of its language.
class StringUtils : public testing::Test {
 protected:
  // Loads the unit word for the language of english. Expected texts are put together from it
  // rather than written out, so that these tests do not depend on the wording.
  std::string word(unsigned id) const {
    unsigned languageID = 0;
    english->getLanguageID(&languageID);
    CXString text;
    cstLoadUnitWord(languageID, id, &text);
    return utf8Of(text);
  }
  // Does the same for length units through the public call, and also checks that the call
  // succeeds.
  std::string lengthWord(unsigned char unit) const {
    CXString text;
    EXPECT_EQ(1, CStringUtils::getLengthUnitString(english.get(), unit, &text));
    return utf8Of(text);
  }

  // googletest builds a new fixture for each test, so every test has its own descriptor, which is
  // given up with the fixture.
  ObjectHeapOwner<CLocaleDescriptor> english = localeDescriptor("en_US");
};

TEST_F(StringUtils, NumbersInTheLocale) {
  const auto german = localeDescriptor("de_DE");
  CXString text;
  EXPECT_EQ(1, CStringUtils::formatInt32(german.get(), 1234567, &text));
  EXPECT_EQ("1.234.567", utf8Of(text));
  EXPECT_EQ(1, CStringUtils::formatInt64(english.get(), 5000000000LL, &text));
  EXPECT_EQ("5,000,000,000", utf8Of(text));
  EXPECT_EQ(1, CStringUtils::formatFloat64(german.get(), 1234.5, &text));
  EXPECT_EQ("1.234,5", utf8Of(text));
  // Null is accepted as the locale. A single digit needs no grouping, so the expected text does
  // not depend on the separators in use.
  EXPECT_EQ(1, CStringUtils::formatInt32(nullptr, 7, &text));
  EXPECT_EQ("7", utf8Of(text));

  int narrow = 0;
  // 5,000,000,000 is above INT_MAX, 2,147,483,647. The call fails with error 2 but still stores
  // the limit, so narrow changes in spite of the 0 returned.
  EXPECT_EQ(0, CStringUtils::parseInt32(english.get(), CXString("5,000,000,000"), &narrow));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(INT_MAX, narrow);
  long long wide = 0;
  EXPECT_EQ(1, CStringUtils::parseInt64(german.get(), CXString("5.000.000.000"), &wide));
  EXPECT_EQ(5000000000LL, wide);
  double real = 0;
  // Reading stops after the number, so the trailing cm does no harm; the comma is the German
  // decimal separator.
  EXPECT_EQ(1, CStringUtils::parseFloat64(german.get(), CXString("2,5 cm"), &real));
  EXPECT_EQ(2.5, real);
}

TEST_F(StringUtils, DatesAndTimes) {
  // The texts depend on the default time zone, so it is fixed to UTC; elsewhere instant 0 would
  // read as another hour or even another day.
  const UTCTimeZoneScope utc;
  CXString text;
  EXPECT_EQ(1, CStringUtils::formatDateTimeUniversal(0, &text));
  EXPECT_EQ("1970-01-01 00:00:00", utf8Of(text));
  // Starts at 1 so that the 0 expected below proves that the call wrote it.
  unsigned seconds = 1;
  EXPECT_EQ(1, CStringUtils::parseDateTimeUniversal(text, &seconds));
  EXPECT_EQ(0u, seconds);

  EXPECT_EQ(1, CStringUtils::formatDateTime(english.get(), 1000000000, &text));
  // The instant is 01:46:40 UTC, so the exact value comes back only if the text carries the
  // seconds.
  EXPECT_EQ(1, CStringUtils::parseDateTime(english.get(), text, &seconds));
  EXPECT_EQ(1000000000u, seconds);
  EXPECT_EQ(1, CStringUtils::formatDateWithoutTime(english.get(), 1000000000, &text));
  EXPECT_EQ("Sep 9, 2001", utf8Of(text));

  unsigned value = 0;
  // What the number in between looks like does not matter here, only the round trip: the year
  // comes back with four digits, and without a month or day because none was given.
  EXPECT_EQ(1, CStringUtils::parseDateOnly(english.get(), CXString("44 B.C."), &value));
  EXPECT_EQ(1, CStringUtils::formatDateOnly(english.get(), value, &text));
  EXPECT_EQ("0044 B.C.", utf8Of(text));

  // The 4 after the point is read as four milliseconds, not four tenths of a second, so it comes
  // back as .004.
  EXPECT_EQ(1, CStringUtils::parseTimeOnly(CXString("1:2:3.4"), &value));
  EXPECT_EQ(1, CStringUtils::formatTimeOnly(value, &text));
  EXPECT_EQ("01:02:03.004", utf8Of(text));
}

// The text of a format made for the call, in the default locale by name.
std::string freshText(CDateFormat::tFormatStyle date, CDateFormat::tFormatStyle time, unsigned seconds) {
  CLocaleDescriptor* locale = nullptr;
  CDateFormat* format = nullptr;
  CXString text;
  EXPECT_EQ(1, CLocaleDescriptor::newObject(CXString(icu::Locale::getDefault().getName()), &locale));
  EXPECT_EQ(1, CDateFormat::newObject(date, time, locale, &format));
  // EXPECT_EQ carries on after a failure, so the pointers are checked before they are used here; a
  // failed creation then shows up as a test failure instead of a crash.
  if (format) format->format(seconds, &text);
  if (format) format->Release();
  if (locale) locale->Release();
  return utf8Of(text);
}

// The universal text and the default locale's come from formats each
// thread keeps: they must still follow ICU's default time zone and locale
// when they change between calls, and read as a format made for the call.
TEST_F(StringUtils, KeptDateFormatsFollowTheDefaultZoneAndLocale) {
  // posixZone and icuZone name the same zone in two notations. POSIX counts hours westward, so
  // JST-9 is nine hours ahead of UTC, like Asia/Tokyo, and EST5EDT is five hours behind it in
  // winter.
  struct tCase {
    const char *posixZone, *icuZone, *locale, *universal;
  };
  // Each row shows instant 86400, midnight UTC on 2 January 1970: 09:00 in Tokyo and 19:00 the day
  // before in New York. The Thai locale counts Buddhist years, 1970 + 543 = 2513, and the Egyptian
  // one writes Arabic digits. The last row repeats the first, so a format kept from an earlier row
  // would show.
  const tCase cases[] = {
      {"UTC", "UTC", "en_US", "1970-01-02 00:00:00"},
      {"JST-9", "Asia/Tokyo", "en_US", "1970-01-02 09:00:00"},
      {"EST5EDT", "America/New_York", "en_US", "1970-01-01 19:00:00"},
      {"EST5EDT", "America/New_York", "de_DE", "1970-01-01 19:00:00"},
      {"UTC", "UTC", "th_TH", "2513-01-02 00:00:00"},
      {"UTC", "UTC", "ar_EG",
       "\u0661\u0669\u0667\u0660-\u0660\u0661-\u0660\u0662 \u0660\u0660:\u0660\u0660:\u0660\u0660"},
      {"UTC", "UTC", "en_US", "1970-01-02 00:00:00"},
  };
  // ICU's default locale belongs to the whole process, so it is remembered here and put back after
  // the loop.
  const icu::Locale previous = icu::Locale::getDefault();
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.icuZone) + " " + c.locale);
    const TimeZoneScope zone(c.posixZone, c.icuZone);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(c.locale), status);
    ASSERT_TRUE(U_SUCCESS(status));
    // Made only after the zone and the locale of this row are set, since these texts are what the
    // kept formats must match.
    const std::string dateTime = freshText(CDateFormat::kStyleMedium, CDateFormat::kStyleMedium, 86400);
    const std::string date = freshText(CDateFormat::kStyleMedium, CDateFormat::kStyleNone, 86400);
    // The first call may meet a format kept under the previous row's zone or locale; the second
    // meets one used with nothing changed since. Both must give the same text.
    for (int call = 0; call < 2; ++call) {
      CXString text;
      EXPECT_EQ(1, CStringUtils::formatDateTimeUniversal(86400, &text));
      EXPECT_EQ(c.universal, utf8Of(text));
      EXPECT_EQ(1, CStringUtils::formatDateTime(nullptr, 86400, &text));
      EXPECT_EQ(dateTime, utf8Of(text));
      EXPECT_EQ(1, CStringUtils::formatDateWithoutTime(nullptr, 86400, &text));
      EXPECT_EQ(date, utf8Of(text));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(previous, status);
}

// Threads formatting at once each use their own kept format: every text is
// the one the instant has, whatever the other threads write.
TEST_F(StringUtils, KeptDateFormatsServeThreadsAtOnce) {
  const UTCTimeZoneScope utc;
  constexpr unsigned kThreads = 4, kCalls = 200;
  std::vector<std::string> expected;
  for (unsigned call = 0; call < kCalls; ++call) {
    CXString text;
    // Steps of 86461 seconds, one day and 61 seconds, give every call another date and another
    // time, so a text that belongs to a different instant cannot pass for the right one. These
    // texts are made before any other thread runs.
    ASSERT_EQ(1, CStringUtils::formatDateTime(nullptr, 1000000000 + call * 86461, &text));
    expected.push_back(utf8Of(text));
  }
  // One counter per thread, each written by its own thread only and read after the joins, so no
  // lock is needed.
  std::vector<unsigned> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    // t is captured by value, because the loop changes it while the thread runs. The other
    // variables are captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (unsigned call = 0; call < kCalls; ++call) {
        // Shifts each thread's start by 37 and wraps at 200: the threads begin at 0, 37, 74 and
        // 111, so they tend to format different instants at the same moment.
        const unsigned at = (call + t * 37) % kCalls;
        CXString text, universal;
        // Mistakes are counted here and checked once on the main thread. The universal text is
        // checked by its length: ten characters of date, a space and eight of time make 19.
        if (!CStringUtils::formatDateTime(nullptr, 1000000000 + at * 86461, &text) || utf8Of(text) != expected[at] ||
            !CStringUtils::formatDateTimeUniversal(at, &universal) || utf8Of(universal).size() != 19) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<unsigned>(kThreads, 0), wrong);
}

TEST_F(StringUtils, DataSizeThresholds) {
  const struct {
    // With 0 the size is given in kilobytes whatever its magnitude, rounded up: 1025 bytes give 2.
    // ULLONG_MAX gives 2^54, so the rounding must not wrap round at the 64-bit limit.
    int detailed;
    // With detailed set, the unit changes after 9999 of the smaller one: 9999 * 1024 = 10238976
    // bytes still count in kilobytes, and one byte more gives 10238977 / 1048576 = 9.76 megabytes.
    // In the same way 9999 * 1048576 = 10484711424 is still in megabytes, and the next byte moves
    // on to gigabytes.
    unsigned long long bytes;
    const char* number;
    unsigned word;
  } cases[] = {
      {0, 0, "0", kKilobytesWord},
      {1, 0, "0", kKilobytesWord},
      {0, 1, "1", kKilobytesWord},
      {1, 1023, "1", kKilobytesWord},
      {0, 1024, "1", kKilobytesWord},
      {1, 1024, "2", kKilobytesWord},  // 1.999... with two decimals
      {0, 1025, "2", kKilobytesWord},
      {1, 1025, "2", kKilobytesWord},
      {1, 10238976, "10,000", kKilobytesWord},
      {1, 10238977, "9.76", kMegabytesWord},
      {1, 10484711424ULL, "9,999", kMegabytesWord},
      {1, 10484711425ULL, "9.76", kGigabytesWord},
      {0, 10484711425ULL, "10,238,977", kKilobytesWord},
      {0, ULLONG_MAX, "18,014,398,509,481,984", kKilobytesWord},
  };
  for (const auto& c : cases) {
    // The old content shows that the call replaces the text instead of appending to it.
    CXString text("previous");
    EXPECT_EQ(1, CStringUtils::formatDataSize(english.get(), c.detailed, c.bytes, &text));
    EXPECT_EQ(std::string(c.number) + " " + word(c.word), utf8Of(text)) << c.bytes << " detailed " << c.detailed;
  }
  CXString text;
  // Without the detailed argument the call behaves as with 0: 1024 bytes give 1, where detailed 1
  // gives 2.
  EXPECT_EQ(1, CStringUtils::formatDataSize(english.get(), 1024, &text));
  EXPECT_EQ("1 " + word(kKilobytesWord), utf8Of(text));
}

TEST_F(StringUtils, DataSizeSuffixes) {
  // A lower-case unit word must be recognised as well, so the case of the suffix does not matter.
  CXString lowerKilobytes(word(kKilobytesWord).c_str());
  lowerKilobytes.toLower();
  // The unit word multiplies the number: 1.5 megabytes are 1.5 * 1048576 = 1572864 bytes. Without
  // a known unit word the number counts bytes, and the rest of the text is ignored. Results
  // outside the range are limited and still succeed: -5 kilobytes give 0, 1e30 gigabytes give
  // ULLONG_MAX.
  const struct {
    std::string text;
    unsigned long long bytes;
  } cases[] = {
      {"1.5 " + word(kMegabytesWord), 1572864},
      {"2 " + word(kGigabytesWord), 2147483648ULL},
      {"2 " + utf8Of(lowerKilobytes), 2048},
      {"100", 100},
      {"100 bytes", 100},
      {"-5 " + word(kKilobytesWord), 0},
      {"1e30 " + word(kGigabytesWord), ULLONG_MAX},
  };
  for (const auto& c : cases) {
    unsigned long long bytes = 7;
    EXPECT_EQ(1, CStringUtils::parseDataSize(english.get(), CXString(c.text.c_str()), &bytes)) << c.text;
    EXPECT_EQ(c.bytes, bytes) << c.text;
  }
  unsigned long long bytes = 7;
  // A unit word without a number fails with error 2 and leaves bytes at 7, whereas parseInt32
  // stores a limit when it fails on a number that is too large.
  EXPECT_EQ(0, CStringUtils::parseDataSize(english.get(), CXString(word(kKilobytesWord).c_str()), &bytes));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(7u, bytes);
}

TEST_F(StringUtils, LengthsInEveryUnit) {
  const std::string pica = lengthWord(kLengthUnitPica);
  // Pixels need a resolution: 2 inches at 300 give 600, and with resolution 0 the text is just a
  // dash. Picas are 12 points and points 1/72 inch, so 39 points are 3 picas 03, and 46.5 points
  // are 3 picas and 10.5 points, shown as 10. The unit code 9 is not a known one and falls back to
  // inches.
  const struct {
    double inches;
    unsigned char unit;
    double resolution;
    std::string text;
  } cases[] = {
      {1, kLengthUnitCentimetre, 0, "2.54 " + lengthWord(kLengthUnitCentimetre)},
      {1, kLengthUnitMillimetre, 0, "25.4 " + lengthWord(kLengthUnitMillimetre)},
      {1.5, kLengthUnitInch, 0, "1.5 " + lengthWord(kLengthUnitInch)},
      {1, kLengthUnitPoint, 0, "72 " + lengthWord(kLengthUnitPoint)},
      {2, kLengthUnitPixel, 300, "600 " + lengthWord(kLengthUnitPixel)},
      {1, kLengthUnitPixel, 0, "-"},
      {0.5, kLengthUnitPica, 0, "3" + pica + "00"},
      {39.0 / 72, kLengthUnitPica, 0, "3" + pica + "03"},
      {46.5 / 72, kLengthUnitPica, 0, "3" + pica + "10"},
      {1, 9, 0, "1 " + lengthWord(kLengthUnitInch)},
  };
  for (const auto& c : cases) {
    CXString text;
    EXPECT_EQ(1, CStringUtils::formatLengthInInch(english.get(), c.inches, c.unit, c.resolution, &text));
    EXPECT_EQ(c.text, utf8Of(text)) << int(c.unit);
  }
  CXString text;
  EXPECT_EQ(1, CStringUtils::getLengthUnitString(english.get(), 9, &text));
  EXPECT_EQ(lengthWord(kLengthUnitInch), utf8Of(text));
}

TEST_F(StringUtils, LengthsFindTheirUnitInTheText) {
  // A unit word in the text wins over the unit argument: 25.4 millimetres are 1 inch even when
  // inches or picas were passed. Without a word the argument decides, and an unknown code means
  // inches. The points after the pica word may be missing: 3 picas alone are 36 / 72 inch.
  const struct {
    std::string text;
    unsigned char unit;
    // Only pixels use it. With 0, reading assumes 72 pixels per inch, so 144 gives 2 inches, while
    // formatting with 0 gives a dash.
    double resolution;
    double inches;
  } cases[] = {
      {"25.4 " + lengthWord(kLengthUnitMillimetre), kLengthUnitInch, 0, 1},
      {"25.4 " + lengthWord(kLengthUnitMillimetre), kLengthUnitPica, 0, 1},
      {"3" + lengthWord(kLengthUnitPica) + "06", kLengthUnitInch, 0, 42.0 / 72},
      {"3" + lengthWord(kLengthUnitPica), kLengthUnitInch, 0, 36.0 / 72},
      {"5.08", kLengthUnitCentimetre, 0, 2},
      {"144", kLengthUnitPixel, 0, 2},
      {"600", kLengthUnitPixel, 300, 2},
      {"36", kLengthUnitPoint, 0, 0.5},
      {"1.25", 9, 0, 1.25},
  };
  for (const auto& c : cases) {
    double inches = -1;
    EXPECT_EQ(1,
              CStringUtils::parseLengthInInch(english.get(), CXString(c.text.c_str()), c.unit, c.resolution, &inches))
        << c.text;
    EXPECT_DOUBLE_EQ(c.inches, inches) << c.text;
  }
}

TEST_F(StringUtils, LengthsWithoutANumberAreErrors) {
  // A unit word does not make up for a missing number: points after the pica word without picas
  // before it fail, and so does a text that only ends in a unit. Each failure records 51012 and
  // leaves inches at -1.
  const std::string texts[] = {"abc", "", lengthWord(kLengthUnitPica) + "06",
                               "cm " + lengthWord(kLengthUnitCentimetre)};
  for (const std::string& text : texts) {
    double inches = -1;
    EXPECT_EQ(0,
              CStringUtils::parseLengthInInch(english.get(), CXString(text.c_str()), kLengthUnitCentimetre, 0, &inches))
        << text;
    EXPECT_EQ(51012u, takeError()) << text;
    EXPECT_EQ(-1, inches);
  }
}

// With the string cache running, the words are the English strings of the
// base library's resource bundle.
TEST_F(StringUtils, UnitWordsComeFromTheBaseLibrarysStrings) {
  registerFakeDOM();
  xStringInit();
  CXString text;
  // 3 * 2^30 bytes are 3072 megabytes, below the change to gigabytes after 9999.
  EXPECT_EQ(1, CStringUtils::formatDataSize(english.get(), 1, 3ULL << 30, &text));
  EXPECT_EQ("3,072 MB", utf8Of(text));
  EXPECT_EQ(1, CStringUtils::formatLengthInInch(english.get(), 1, kLengthUnitCentimetre, 0, &text));
  EXPECT_EQ("2.54 cm", utf8Of(text));
  EXPECT_EQ(1, CStringUtils::formatLengthInInch(english.get(), 0.5, kLengthUnitPica, 0, &text));
  EXPECT_EQ("3pc00", utf8Of(text));
  double inches = 0;
  // The word mm in the text decides; the pixel unit passed along is not used.
  EXPECT_EQ(1, CStringUtils::parseLengthInInch(english.get(), CXString("25.4 mm"), kLengthUnitPixel, 0, &inches));
  EXPECT_DOUBLE_EQ(1, inches);
  unsigned long long bytes = 0;
  EXPECT_EQ(1, CStringUtils::parseDataSize(english.get(), CXString("1.5 mb"), &bytes));
  EXPECT_EQ(1572864u, bytes);
  // Ends what xStringInit began, so that the string cache runs for this test only.
  xStringExit();
}

// The word must be compared literally. If it became part of a scanf format, words such as %s, %d
// or %n would act as conversions instead of matching themselves in the text.
TEST(PicaReading, TheWordIsPlainText) {
  const struct {
    const char* text;
    const char* word;
    // count is the number of values read: 2 for picas and points, 1 for picas alone, 0 when the
    // text does not start with a number. A value that was not read keeps the -1 it had before the
    // call, and one that is too large for an int is limited to INT_MAX.
    int count, picas, points;
  } cases[] = {
      {"3p06", "p", 2, 3, 6},
      {"3%s 06", "%s", 2, 3, 6},
      // Only white space in the word matches white space in the text.
      {"3 %s 06", "%s", 1, 3, -1},
      {"3%s06", "%s", 2, 3, 6},
      {"3%n06", "%n", 2, 3, 6},
      {"3%d06", "%d", 2, 3, 6},
      {"3 x 06", "%s", 1, 3, -1},
      {"3x06", "p", 1, 3, -1},
      {"3", "p", 1, 3, -1},
      {"p06", "p", 0, -1, -1},
      {"  -2 p  7", " p ", 2, -2, 7},
      {"-2p7", " p ", 2, -2, 7},
      {"99999999999p1", "p", 2, INT_MAX, 1},
  };
  for (const auto& c : cases) {
    int picas = -1, points = -1;
    EXPECT_EQ(c.count, cstReadPicasAndPoints(c.text, c.word, &picas, &points)) << c.text;
    EXPECT_EQ(c.picas, picas) << c.text;
    EXPECT_EQ(c.points, points) << c.text;
  }
}

TEST(XStringDates, UnsignedValuesAreDates) {
  CXString expected;
  ASSERT_EQ(1, CStringUtils::formatDateTime(nullptr, 1000000000, &expected));
  // The type of the number decides: an unsigned value is an instant and becomes a date text in the
  // default locale, while the int 1000000000 below stays a plain number. Dropping the u suffix
  // would silently change the result.
  const CXString date(1000000000u);
  EXPECT_EQ(utf8Of(expected), utf8Of(date));
  EXPECT_NE(std::string::npos, utf8Of(date).find("2001")) << utf8Of(date);
  EXPECT_EQ("1000000000", utf8Of(CXString(1000000000)));

  CXString assigned("previous");
  assigned = 1000000000u;
  EXPECT_EQ(utf8Of(expected), utf8Of(assigned));

  ASSERT_EQ(1, CStringUtils::formatDateWithoutTime(nullptr, 1000000000, &expected));
  // With 1 as the second argument the text is the date without the time, as formatDateWithoutTime
  // gives it.
  EXPECT_EQ(1, assigned.setDate(1000000000, 1));
  EXPECT_EQ(utf8Of(expected), utf8Of(assigned));
}

}  // namespace
