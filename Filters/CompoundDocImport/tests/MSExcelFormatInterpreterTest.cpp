// Excel number formats rendered as text: one table of (value, format,
// text), with what Excel itself shows beside the rows where the text
// differs on purpose; the built-in formats; the date serials of both date
// systems; and the month and weekday names of the built plug-in's string
// resources in English and German.

#include "MSExcelFormatInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ExcelNamesLocales.h"
#include "MSExcelDates.h"
#include "uiuLanguage.h"

namespace {

constexpr unsigned kGerman = 2;

std::string builtIn(unsigned index) {
  CXString format;
  EXPECT_EQ(1, CMSExcelFormatInterpreter::getFormatStringByID(index, &format)) << index;
  return format.getUTF8String();
}

// The text of `value` in `format`, "<failed>" when there is none.
std::string rendered(double value, const std::string& format, int is1904 = 0) {
  CXString text;
  if (!CMSExcelFormatInterpreter::interpretFormat(is1904, value, CXString(format.c_str()), &text)) return "<failed>";
  return text.getUTF8String();
}

// The names come from the plug-in's resources beside the built module, in
// the thread's language.
class ExcelFormats : public ExcelNamesLocales {};

TEST_F(ExcelFormats, NumbersRenderAsTheirSectionAsks) {
  const double halfSecond = 0.5 / 86400;
  const struct {
    double value;
    std::string format;
    const char* text;
  } cases[] = {
      {0.5, "0.00%", "50.00%"},
      {1234.5, "#,##0.00", "1234.50"},  // Excel: 1,234.50
      {3, "General", "3"},
      {1.5, "General", "1.5"},
      {2.5, "@", "3"},
      {12345, "0.00E+00", "1.2e+004"},    // Excel: 1.23E+04
      {12346, "##0.0E+0", "1.235e+004"},  // Excel: 12.3E+3
      {-12345, "0.00E+00", "-1.2e+004"},
      // Fractions of a fixed denominator.
      {1.75, "0/4", "1 3/4"},
      {1.75, "# 0/4", " 1 3/4"},
      {-0.25, "0/4", "-1/4"},
      {-1.75, "0/4", "-1 3/4"},
      {0, "0/4", "0"},
      {2, "0/4", "2"},
      // Digit places and a denominator of 0 go the decimal way with "/".
      {1.75, "# ?/?", " 1.8"},  // Excel: 1 3/4
      {1.75, "0/0", "1.8"},
      // Sections and conditions.
      {-2.5, "0.0;(0.0)", "(2.5)"},
      {0, "0.0;(0.0);0.00", "0.00"},
      {-1234.5, builtIn(40), "(1234.50)"},  // Excel: (1,234.50) in red
      {150, "[>=100]0.0;0", "150.0"},
      {50, "[>=100]0.0;0", "50.0"},
      {-5, "[>=100]0.0;0", "5"},
      {7, "[<>7]0;[=7]0.00", "7.00"},
      {2, "[Red]0.0", "2.0"},
      // Literal text.
      {1234, "$#,##0", "1234"},  // Excel: $1,234
      {1234, "$#,##0.00", "$1234.00"},
      {7, "0.0\" kg\"", "7.0 kg"},
      {7, "0.0\"kg", "7.0kg"},
      {1.125, "0.0##", "1.125"},
      {1.1, "0.0##", "1.1"},
      // Dates and times: the time first, then the date in ISO order.
      {36526.75, "M/D/YY h:mm", "18:00 2000-01-01"},  // Excel: 1/1/00 18:00
      {36526.75, "h:mm AM/PM", "18:00"},              // Excel: 6:00 PM
      {36526, builtIn(14), "2000-01-01"},
      {36526.25, builtIn(21), "06:00:00"},
      {0.9999999999, "h:mm", "24:00"},
      {halfSecond, "mm:ss.0", "00:00:500"},  // Excel: 00:00.5
      {1.5, "[h]:mm:ss", "36:00:00"},
      {60, "yyyy-mm-dd", "1900-02-29"},
      {59, "yyyy-mm-dd", "1900-02-28"},
      {61, "yyyy-mm-dd", "1900-03-01"},
      {1, "d/m/yyyy", "1900-01-01"},
      // A comma and a blank leave an empty token: the number way, the
      // serial rounded.
      {36526.75, "dddd, MMMM", "36527"},
      // A serial that is no date goes the number way.
      {-1, "yyyy-mm-dd", "-1"},
      {3000000, "yyyy-mm-dd", "3000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " of " + std::to_string(c.value));
    EXPECT_EQ(c.text, rendered(c.value, c.format));
  }
}

// A workbook takes each format apart once and renders all its cells with
// it: one parsed format must give every value the text of its own section
// and way, whatever values came before.
TEST_F(ExcelFormats, AFormatTakenApartOnceRendersEveryValueAsItsOwn) {
  const struct {
    const char* format;
    std::vector<std::pair<double, const char*>> values;
  } cases[] = {
      {"[>=100]0.0;0", {{150, "150.0"}, {50, "50.0"}, {-5, "5"}, {150, "150.0"}}},
      {"0.0;(0.0);0.00", {{-2.5, "(2.5)"}, {0, "0.00"}, {2, "2.0"}, {-2.5, "(2.5)"}}},
      {"yyyy-mm-dd", {{60, "1900-02-29"}, {-1, "-1"}, {61, "1900-03-01"}, {3000000, "3000000"}}},
      {"0/4", {{1.75, "1 3/4"}, {0, "0"}, {-0.25, "-1/4"}}},
  };
  for (const auto& c : cases) {
    CMSExcelNumberFormat format;
    ASSERT_EQ(1, format.initialize(CXString(c.format))) << c.format;
    for (const auto& [value, expected] : c.values) {
      CXString text;
      ASSERT_EQ(1, format.text(0, value, &text)) << c.format << " of " << value;
      EXPECT_EQ(expected, text.getUTF8String()) << c.format << " of " << value;
    }
  }
  CXString untouched("kept");
  EXPECT_EQ(0, CMSExcelNumberFormat().text(0, 1, &untouched));
  EXPECT_EQ("kept", untouched.getUTF8String());
}

TEST_F(ExcelFormats, The1904SystemStartsWithItsOwnFirstDay) {
  EXPECT_EQ("1904-01-01", rendered(0, "yyyy-mm-dd", 1));
  EXPECT_EQ("2000-01-01", rendered(36526 - 1462, "yyyy-mm-dd", 1));
  EXPECT_EQ("2000-Jan-Sat-01", rendered(36526 - 1462, "ddd d MMM yyyy", 1));
}

TEST_F(ExcelFormats, MonthAndWeekdayNamesAreTheModulesInTheThreadsLanguage) {
  const struct {
    const char* format;
    const char* english;
    const char* german;
  } cases[] = {
      {"dddd d MMMM yyyy", "2000-January-Saturday-01", "2000-Januar-Samstag-01"},
      {"ddd MMM", "Jan-Sat", "Jan-Sa"},
      {"MMMMM", "J", "J"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.english, rendered(36526, c.format)) << c.format;
  }
  uiuSetModuleDefaultLanguage(kGerman);
  EXPECT_EQ("M\xC3\xA4rz", rendered(36526 + 60, "MMMM"));
  for (const auto& c : cases) {
    EXPECT_EQ(c.german, rendered(36526, c.format)) << c.format;
  }
}

TEST(ExcelFormatTable, BuiltInFormatsAreTheTablesAndNoOthers) {
  for (unsigned index = 0; index <= 60; ++index) {
    const bool listed =
        index <= 4 || (index >= 9 && index <= 22) || (index >= 37 && index <= 40) || (index >= 45 && index <= 49);
    CXString format;
    EXPECT_EQ(listed, CMSExcelFormatInterpreter::getFormatStringByID(index, &format) == 1) << index;
  }
  EXPECT_EQ("# ?\?/??", builtIn(13));
  EXPECT_EQ("_(#,##0.00_);[Red](#,##0.00)", builtIn(40));
}

// Formats cut off in a quote, a bracket or an escape, and values that are
// no numbers, give a text or a clean failure.
TEST(ExcelFormatTable, DamagedFormatsAndOddValuesStayInsideTheirBuffers) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const char* format : {"\"", "[", "[h", "0.0\\", "0\"a", "[>=", "mm:ss\"", ";;;", "", "0/", "/", "E", "%%%",
                             "0.0000000000000000000000000000000000000000000000", "[hhhhhhhhhhhhhhhhhhhh]"}) {
    for (double value : {0.0, -1.0, 1e300, -1e300, nan, inf, 2958465.9999}) {
      CXString text;
      CMSExcelFormatInterpreter::interpretFormat(0, value, CXString(format), &text);
    }
  }
  EXPECT_EQ("36", rendered(1.5, "[h"));
}

}  // namespace
