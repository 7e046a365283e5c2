// The field values of data sizes, dates and times alone, lengths and
// resolutions: each kind's own rules over a few values. The number forms
// themselves are the base library's and are tested there; here the values
// must reach them unchanged. Each case runs in a child process, so that
// the words and formats it loads stay there.

#include <gtest/gtest.h>

#include <string>

#include "CDataSizeFieldValue.h"
#include "CDateOnlyFieldValue.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CLengthInInchFieldValue.h"
#include "CLocaleDescriptor.h"
#include "CResolutionFieldValue.h"
#include "CStringUtils.h"
#include "CTimeOnlyFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "items/ItemSaveTestSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "uiuDateTime.h"

namespace {

// Takes five kinds of field value through creation, display, parsing and reading back. Calls
// return 1 for success and 0 for failure, and after a failure takeError gives the code to compare.
// Where the text depends on a locale's words, the expected string comes from CStringUtils with the
// same arguments; elsewhere it is written out. The helpers build locales, display strings and date
// codes for the cases, and report their own failures without stopping the case.
constexpr unsigned kEmpty = 261;
constexpr unsigned kRefused = 28;
// Unit codes as both the length value and CStringUtils take them; the width case also passes 0,
// for inches.
constexpr unsigned char kPixels = 4;
constexpr unsigned char kPicas = 5;

// The returned owner holds the locale, so it must outlive each use of the pointer its get() hands
// out. If creation fails, the owner holds null.
ObjectHeapOwner<CLocaleDescriptor> locale(const char* identifier) {
  CLocaleDescriptor* made = nullptr;
  EXPECT_EQ(1, CLocaleDescriptor::newObject(CXString(identifier), &made)) << identifier;
  return ObjectHeapOwner<CLocaleDescriptor>(made);
}

// A failure is reported with its error, and the text is returned all the same, so the caller's
// comparison still runs.
std::string shown(CFieldValue* value, CLocaleDescriptor* in = nullptr) {
  CXString out;
  EXPECT_EQ(1, value->getDisplayString(in, &out)) << takeError();
  return out.getUTF8String();
}

// A month or day of 0 leaves that part out: (1999, 0, 0) is the year alone, (1999, 3, 0) the year
// and month.
unsigned dateOnly(int year, unsigned month, unsigned day) {
  unsigned date = 0;
  EXPECT_EQ(1, uiuMakeDateOnly(year, month, day, &date));
  return date;
}

}  // namespace

// Every kind: an empty value has nothing to show (261); a failed parse
// keeps the value.
TEST(UnitFieldValues, EmptyValuesAndFailedParses) {
  inChildProcess([] {
    CInterfacePtr<CDataSizeFieldValue> size;
    CInterfacePtr<CDateOnlyFieldValue> date;
    CInterfacePtr<CTimeOnlyFieldValue> time;
    CInterfacePtr<CResolutionFieldValue> resolution;
    CInterfacePtr<CLengthInInchFieldValue> length;
    ASSERT_EQ(1, CDataSizeFieldValue::newObject(&size));
    ASSERT_EQ(1, CDateOnlyFieldValue::newObject(&date));
    ASSERT_EQ(1, CTimeOnlyFieldValue::newObject(&time));
    ASSERT_EQ(1, CResolutionFieldValue::newObject(&resolution));
    // The typed null says which newObject is meant; the length gets no session.
    ASSERT_EQ(1, CLengthInInchFieldValue::newObject(static_cast<CVelmoraSession*>(nullptr), &length));
    CXString out;
    CFieldValue* const values[] = {size, date, time, resolution, length};
    for (CFieldValue* value : values) {
      // Starts at 1 so that the 0 checked below has to come from hasValue.
      int has = 1;
      EXPECT_EQ(1, value->hasValue(&has));
      EXPECT_EQ(0, has);
      EXPECT_EQ(0, value->getDisplayString(&out));
      EXPECT_EQ(kEmpty, takeError());
    }
    int year = 0;
    // Being empty is reported whichever parts are asked for, even when every out pointer is null,
    // as for the time below.
    EXPECT_EQ(0, date->getDate(&year, nullptr, nullptr));
    EXPECT_EQ(kEmpty, takeError());
    EXPECT_EQ(0, time->getTime(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kEmpty, takeError());

    // The parses below need something to lose, so four kinds now hold a value. The length's failed
    // parse is checked at the end of the width case.
    ASSERT_EQ(1, CDataSizeFieldValue::newObject(2048ULL, &size));
    ASSERT_EQ(1, CDateOnlyFieldValue::newObject(dateOnly(1999, 0, 0), &date));
    ASSERT_EQ(1, CTimeOnlyFieldValue::newObject(1000u, &time));
    ASSERT_EQ(1, CResolutionFieldValue::newObject(72.0, &resolution));
    EXPECT_EQ(0, size->setFromDisplayString(CXString("")));
    EXPECT_EQ(kRefused, takeError());
    // The form is month/year, as in \"03/1999\", so 13 is out of range.
    EXPECT_EQ(0, date->setFromDisplayString(CXString("13/2005")));
    EXPECT_EQ(kRefused, takeError());
    EXPECT_EQ(0, time->setFromDisplayString(CXString("seven")));
    EXPECT_EQ(kRefused, takeError());
    EXPECT_EQ(0, resolution->setFromDisplayString(CXString("")));
    EXPECT_EQ(kRefused, takeError());
    unsigned long long bytes = 0;
    unsigned code = 0;
    double dpi = 0;
    // The core values are read rather than the display, so a change too small to show would still
    // be noticed. The first argument, the has-value flag, may be null.
    EXPECT_EQ(1, size->getCoreValue(nullptr, &bytes));
    EXPECT_EQ(2048u, bytes);
    EXPECT_EQ(1, date->getCoreValue(nullptr, &code));
    EXPECT_EQ(dateOnly(1999, 0, 0), code);
    EXPECT_EQ(1, time->getCoreValue(nullptr, &code));
    EXPECT_EQ(1000u, code);
    EXPECT_EQ(1, resolution->getCoreValue(nullptr, &dpi));
    EXPECT_EQ(72.0, dpi);
  });
}

// The style reaches the base library unchanged; a unit word in any case
// multiplies.
TEST(UnitFieldValues, DataSizesUseTheBaseLibrarysForm) {
  inChildProcess([] {
    const auto english = locale("en_US");
    // The suffix matters for the last size: 3 << 30 does not fit a 32-bit int.
    for (unsigned long long bytes : {0ULL, 1500ULL, 5ULL << 20, 3ULL << 30}) {
      for (int style : {0, 1}) {
        CInterfacePtr<CDataSizeFieldValue> size;
        ASSERT_EQ(1, CDataSizeFieldValue::newObject(bytes, &size));
        CXString expected, out;
        // The same function makes the expected text, so a difference means the value altered the
        // bytes, the style or the locale on the way.
        ASSERT_EQ(1, CStringUtils::formatDataSize(english.get(), style, bytes, &expected));
        EXPECT_EQ(1, size->getDisplayString(english.get(), style, &out)) << takeError();
        EXPECT_EQ(expected.getUTF8String(), out.getUTF8String()) << bytes << " style " << style;
      }
    }
    CInterfacePtr<CDataSizeFieldValue> size;
    // More than 32 bits hold: the unsigned overload returns the low part, 5000000000 - 4294967296
    // = 705032704, and still succeeds.
    ASSERT_EQ(1, CDataSizeFieldValue::newObject(5000000000ULL, &size));
    unsigned low = 0;
    int has = 0;
    EXPECT_EQ(1, size->getCoreValue(&has, &low));
    EXPECT_EQ(unsigned(5000000000ULL), low);
    CXString megabytes;
    ASSERT_EQ(1, CStringUtils::formatDataSize(english.get(), 1, 20ULL << 20, &megabytes));
    std::string upper = megabytes.getUTF8String();
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(1, size->setFromDisplayString(english.get(), CXString(upper.c_str()))) << takeError();
    unsigned long long bytes = 0;
    EXPECT_EQ(1, size->getCoreValue(&has, &bytes));
    // The 20 in the text is multiplied by 1048576 to give 20971520, the very size that was
    // formatted.
    EXPECT_EQ(20ULL * 1048576, bytes);
  });
}

// Partial dates and years before the era show and read back as the base
// library writes them; a German date reads in its own style.
TEST(UnitFieldValues, DatesAlone) {
  inChildProcess([] {
    const struct {
      int year;
      unsigned month;
      const char* text;
    } cases[] = {{1999, 0, "1999"}, {1999, 3, "03/1999"}, {-43, 0, "0044 B.C."}};
    for (const auto& c : cases) {
      CInterfacePtr<CDateOnlyFieldValue> date;
      ASSERT_EQ(1, CDateOnlyFieldValue::newObject(dateOnly(c.year, c.month, 0), &date));
      EXPECT_EQ(c.text, shown(date));
      CInterfacePtr<CDateOnlyFieldValue> parsed;
      // A fresh value, so that what getDate returns can only come from the text.
      ASSERT_EQ(1, CDateOnlyFieldValue::newObject(&parsed));
      EXPECT_EQ(1, parsed->setFromDisplayString(CXString(c.text))) << c.text;
      int year = 0;
      // Nonzero starts show that getDate writes the zeros of the missing parts.
      unsigned month = 9, day = 9;
      EXPECT_EQ(1, parsed->getDate(&year, &month, &day));
      EXPECT_EQ(c.year, year);
      EXPECT_EQ(c.month, month);
      EXPECT_EQ(0u, day);
    }
    CInterfacePtr<CDateOnlyFieldValue> date;
    ASSERT_EQ(1, CDateOnlyFieldValue::newObject(&date));
    EXPECT_EQ(1, date->setFromDisplayString(CXString("12/2005")));
    unsigned month = 0, day = 9;
    EXPECT_EQ(1, date->getDate(nullptr, &month, &day));
    EXPECT_EQ(12u, month);
    EXPECT_EQ(0u, day);

    const auto german = locale("de_DE");
    // The day comes first in this style, and the parse replaces the whole earlier value, which had
    // no day.
    EXPECT_EQ(1, date->setFromDisplayString(german.get(), CXString("24.12.2005"))) << takeError();
    int year = 0;
    EXPECT_EQ(1, date->getDate(&year, &month, &day));
    EXPECT_EQ(2005, year);
    EXPECT_EQ(12u, month);
    EXPECT_EQ(24u, day);
    const auto english = locale("en_US");
    // The value keeps the date and not the text it was read from, so another locale can show it.
    EXPECT_EQ("Dec 24, 2005", shown(date, english.get()));
  });
}

TEST(UnitFieldValues, TimesAlone) {
  inChildProcess([] {
    CInterfacePtr<CTimeOnlyFieldValue> time;
    // Times are milliseconds from midnight: 46800 + 300 + 9 = 47109 seconds, so 47109000, and
    // 47109250 with the fraction added below.
    const unsigned oneFive = (13 * 3600 + 5 * 60 + 9) * 1000;
    ASSERT_EQ(1, CTimeOnlyFieldValue::newObject(oneFive + 250, &time));
    EXPECT_EQ("13:05:09.250", shown(time));
    unsigned hour = 0, minute = 0, second = 0, millisecond = 0;
    EXPECT_EQ(1, time->getTime(&hour, &minute, &second, &millisecond));
    EXPECT_EQ(13u, hour);
    EXPECT_EQ(5u, minute);
    EXPECT_EQ(9u, second);
    EXPECT_EQ(250u, millisecond);
    // Missing seconds count as 0: 7 * 3600 + 30 * 60 = 27000 seconds, or 27000000 milliseconds.
    // Shown again, the hour is padded and the zero fraction is left out.
    EXPECT_EQ(1, time->setFromDisplayString(CXString("7:30")));
    unsigned code = 0;
    EXPECT_EQ(1, time->getCoreValue(nullptr, &code));
    EXPECT_EQ(27000000u, code);
    EXPECT_EQ("07:30:00", shown(time));
  });
}

TEST(UnitFieldValues, Resolutions) {
  inChildProcess([] {
    const struct {
      double dpi;
      const char* text;
    } cases[] = {{300, "300 dpi"}, {0.0000004, "0 dpi"}};
    for (const auto& c : cases) {
      CXString out;
      EXPECT_EQ(1, CResolutionFieldValue::getDisplayString(c.dpi, &out));
      EXPECT_EQ(c.text, out.getUTF8String());
    }
    CInterfacePtr<CResolutionFieldValue> resolution;
    ASSERT_EQ(1, CResolutionFieldValue::newObject(&resolution));
    EXPECT_EQ(1, resolution->setFromDisplayString(CXString("300 dpi")));
    EXPECT_EQ("300 dpi", shown(resolution));
    // The unit may be missing, and a comma is read as the decimal separator even though no locale
    // is given.
    EXPECT_EQ(1, resolution->setFromDisplayString(CXString("72,5")));
    double dpi = 0;
    EXPECT_EQ(1, resolution->getCoreValue(nullptr, &dpi));
    EXPECT_DOUBLE_EQ(72.5, dpi);
  });
}

// A width shows in pixels with its record's horizontal resolution; without
// one, pixels fall back to inches. Picas are picas and points.
TEST(UnitFieldValues, LengthsOfAnItemsWidth) {
  inChildProcess([] {
    OneItem scope;
    ASSERT_TRUE(scope.item);
    const auto english = locale("en_US");
    ASSERT_EQ(1, scope.item->setRealValue(g_fidWidth, 2)) << takeError();
    CInterfacePtr<CLengthInInchFieldValue> width;
    ASSERT_EQ(1, scope.item->getLengthInInchValue(g_fidWidth, &width)) << takeError();
    CXString out, expected;
    EXPECT_EQ(1, width->getDisplayString(english.get(), kPixels, &out)) << takeError();
    // Pixels were asked for, but the expected text is made with unit 0 and no resolution, which is
    // the fallback.
    ASSERT_EQ(1, CStringUtils::formatLengthInInch(english.get(), 2, 0, 0, &expected));
    EXPECT_EQ(expected.getUTF8String(), out.getUTF8String());

    ASSERT_EQ(1, scope.item->setRealValue(g_fidHorizontalResolution, 300)) << takeError();
    // The value is fetched again after the resolution is set, so the case does not depend on the
    // earlier one noticing the change.
    ASSERT_EQ(1, scope.item->getLengthInInchValue(g_fidWidth, &width)) << takeError();
    EXPECT_EQ(1, width->getDisplayString(english.get(), kPixels, &out)) << takeError();
    // 2 inches at 300 pixels per inch are 600 pixels.
    ASSERT_EQ(1, CStringUtils::formatLengthInInch(english.get(), 2, kPixels, 300, &expected));
    EXPECT_EQ(expected.getUTF8String(), out.getUTF8String());

    CInterfacePtr<CLengthInInchFieldValue> quarter;
    ASSERT_EQ(1, CLengthInInchFieldValue::newObject(static_cast<CVelmoraSession*>(nullptr), &quarter));
    ASSERT_EQ(1, quarter->setCoreValue(0.25));
    CXString pica;
    // The unit's word comes from the locale, so the expected text does not fix its spelling.
    ASSERT_EQ(1, CStringUtils::getLengthUnitString(english.get(), kPicas, &pica));
    EXPECT_EQ(1, quarter->getDisplayString(english.get(), kPicas, &out)) << takeError();
    // An inch has 6 picas and a pica 12 points: 0.25 * 6 = 1.5 picas, so 1 pica and 6 points, the
    // points written with two digits.
    EXPECT_EQ("1" + pica.getUTF8String() + "06", out.getUTF8String());
    // The unit is recognised from the text alone, since no unit code is passed: 3 picas and 0
    // points are 3 / 6 = 0.5 inch.
    EXPECT_EQ(1, quarter->setFromDisplayString(english.get(), CXString(("3" + pica.getUTF8String() + "00").c_str())));
    double inches = 0;
    EXPECT_EQ(1, quarter->getCoreValue(nullptr, &inches));
    EXPECT_DOUBLE_EQ(0.5, inches);
    // Text without a number is refused, and the 0.5 from the parse before must survive it.
    EXPECT_EQ(0, quarter->setFromDisplayString(english.get(), CXString("wide")));
    takeError();
    EXPECT_EQ(1, quarter->getCoreValue(nullptr, &inches));
    EXPECT_DOUBLE_EQ(0.5, inches);
  });
}
