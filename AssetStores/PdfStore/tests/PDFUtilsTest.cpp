// Numbers, dates, the information object and the decoding of text strings.

#include "PDFUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "CXString.h"
#include "FormatTestSupport.h"
#include "PDFText.h"
#include "PdfTestSupport.h"
#include "StringMaps.h"
#include "oiuTime.h"
#include "uisString.h"

namespace {

struct NumberCase {
  double value;
  u32 digits;
  const char* expected;
};

const NumberCase kNumberCases[] = {
    {1.05, 5, "1.05"}, {1.00001, 5, "1.00001"}, {0.000004, 5, "0"},  {0.9999996, 5, "1"}, {0.999999, 5, "1"},
    {612, 5, "612"},   {-3.5, 5, "-3.5"},       {-0.25, 5, "-0.25"}, {2.5, 0, "3"},       {0, 5, "0"},
    {0.5, 2, "0.5"},   {10.125, 2, "10.13"},    {0.01, 5, "0.01"},   {-0.000004, 5, "0"}, {792, 0, "792"},
};

TEST(PDFUtilsTest, NumbersTakeTheRealFormWithoutTrailingZeros) {
  for (const NumberCase& c : kNumberCases) {
    char buffer[kPDFNumberSize];
    EXPECT_STREQ(c.expected, double2CStr(c.value, c.digits, buffer, sizeof buffer)) << c.value << " " << c.digits;
  }
}

TEST(PDFUtilsTest, ANumberTooLongForItsBufferIsCutAndTerminated) {
  char buffer[5];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_STREQ("-123", double2CStr(-123.456, 5, buffer, sizeof buffer));
  char one[1] = {'x'};
  EXPECT_STREQ("", double2CStr(7, 5, one, sizeof one));
}

TEST(PDFUtilsTest, Int64DigitsCountTheRoomDown) {
  struct Case {
    long long value;
    u32 room;
    const char* expected;
    u32 roomLeft;
  };
  const Case cases[] = {{0, 5, "0", 4}, {9223372036854775807LL, 25, "9223372036854775807", 6}, {12345, 3, "123", 0}};
  for (const Case& c : cases) {
    char buffer[32] = {};
    char* cursor = buffer;
    u32 room = c.room;
    int64_to_CStr(c.value, &cursor, &room);
    EXPECT_STREQ(c.expected, buffer);
    EXPECT_EQ(c.roomLeft, room);
    EXPECT_EQ(buffer + strlen(c.expected), cursor);
  }
}

// ---- dates

std::string currentDate() {
  char buffer[kPDFDateSize];
  if (!CPDFUtils::getCurrentDatePDF(buffer, sizeof buffer)) return "<failed>";
  return buffer;
}

TEST(PDFUtilsTest, TheCurrentDateNamesTheZoneOffset) {
  struct Case {
    const char* posix;
    const char* icu;
    const char* suffix;
  };
  const Case cases[] = {{"XXX-1", "Etc/GMT-1", "+01'00'"},
                        {"XXX+5", "Etc/GMT+5", "-05'00'"},
                        {"XXX-5:30", "Asia/Kolkata", "+05'30'"},
                        {"UTC", "UTC", "+00'00'"}};
  for (const Case& c : cases) {
    TimeZoneScope zone(c.posix, c.icu);
    const std::string date = currentDate();
    ASSERT_EQ(23u, date.size()) << date;
    EXPECT_EQ("D:", date.substr(0, 2));
    EXPECT_EQ(c.suffix, date.substr(16)) << c.posix;
    struct tm local;
    ASSERT_EQ(1, oiuTimeToTM(oiuCurrentTime(), &local));
    char year[16];
    snprintf(year, sizeof year, "%.4d", local.tm_year + 1900);
    EXPECT_EQ(year, date.substr(2, 4));
  }
}

TEST(PDFUtilsTest, TheCurrentDateNeedsTwentyFourBytes) {
  char buffer[kPDFDateSize];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(0, CPDFUtils::getCurrentDatePDF(buffer, 23));
  EXPECT_EQ(std::string(24, 'x'), std::string(buffer, 24));
}

TEST(PDFUtilsTest, DatesParseAsLocalTime) {
  TimeZoneScope zone("XXX-1", "Etc/GMT-1");
  struct tm jan2009 = {};
  jan2009.tm_year = 109;
  jan2009.tm_mday = 1;
  const u32 midnight = oiuTMToTime(&jan2009);
  struct tm full = {};
  full.tm_year = 124, full.tm_mon = 0, full.tm_mday = 15, full.tm_hour = 9, full.tm_min = 30, full.tm_sec = 5;
  const u32 fullTime = oiuTMToTime(&full);
  struct Case {
    const char* text;
    u32 expected;
  };
  const Case cases[] = {{"D:2009", midnight},
                        {"2009", midnight},
                        {"D:20240115093005", fullTime},
                        {"D:20240115093005Z", fullTime},
                        {"D:20240115093005+02'00'", fullTime},
                        {"D:20x9", 0},
                        {"", 0},
                        {"D:", 0},
                        {"D:200", 0},
                        {"D:2009011", 0},
                        {"D:2009ab", 0}};
  for (const Case& c : cases) {
    u32 time = 12345;
    EXPECT_EQ(c.expected ? 1 : 0, CPDFUtils::dateStringToDate(CPDFText(c.text), &time)) << c.text;
    EXPECT_EQ(c.expected, time) << c.text;
  }
}

TEST(PDFUtilsTest, TheInformationObjectNamesTheProducerAndTheDates) {
  const std::string bytes =
      writtenBytes([](IDataStream* s) { return CPDFUtils::writeOrvanInfoObject(pdfMakeObjID(7, 0), s); });
  const std::string head = "7 0 obj\r<<\r/Producer (Orvan\\256 Velmora\\256)\r/CreationDate (D:";
  ASSERT_EQ(head, bytes.substr(0, head.size()));
  const size_t mod = bytes.find("/ModDate (D:");
  ASSERT_NE(std::string::npos, mod);
  EXPECT_EQ(bytes.substr(head.size() - 2, 25), bytes.substr(mod + 10, 25));
  EXPECT_EQ(2u, [&] {
    size_t n = 0;
    for (size_t at = bytes.find("D:"); at != std::string::npos; at = bytes.find("D:", at + 1)) ++n;
    return n;
  }());
  EXPECT_EQ(">>\rendobj\r", bytes.substr(bytes.size() - 10));
  EXPECT_EQ(std::string::npos, bytes.find('\n'));
}

TEST(PDFUtilsTest, TheInformationObjectStopsAtAFailedWrite) {
  FailingWriteStream counting(0);
  ASSERT_EQ(1, CPDFUtils::writeOrvanInfoObject(pdfMakeObjID(7, 0), &counting));
  for (int n = 1; n <= counting.writes; ++n) {
    FailingWriteStream failing(n);
    EXPECT_EQ(0, CPDFUtils::writeOrvanInfoObject(pdfMakeObjID(7, 0), &failing)) << n;
    EXPECT_EQ(n, failing.writes) << n;
  }
}

// ---- text strings

std::u16string decoded(const std::string& bytes, tFontEncoding encoding, const CStringMap* map = nullptr,
                       const CCMapCustom* custom = nullptr) {
  CPDFText text;
  text.setData(bytes.data(), u32(bytes.size()));
  CXString out;
  EXPECT_EQ(1, CPDFUtils::mapStringToUnicode(text, encoding, map, custom, &out));
  u32 count = 0;
  const unsigned short* units = out.getUCharPtrReadOnly(&count);
  return std::u16string(units, units + count);
}

TEST(PDFUtilsTest, PDFDocEncodingGivesLigaturesAsLettersAndUnknownCodesAsDots) {
  EXPECT_EQ(u"fiA.", decoded("\x93\x41\x9F", kPDFDocEncoding));
  EXPECT_EQ(u"..", decoded(std::string("\0\x01", 2), kPDFDocEncoding));
}

struct TableCase {
  tFontEncoding encoding;
  unsigned char code;
  const char16_t* expected;
};

// One row per code the approximation lists name.
const TableCase kTableCases[] = {
    // PDFDocEncoding
    {kPDFDocEncoding, 0x18, u"~"},
    {kPDFDocEncoding, 0x19, u"~"},
    {kPDFDocEncoding, 0x1A, u"^"},
    {kPDFDocEncoding, 0x1B, u"'"},
    {kPDFDocEncoding, 0x1C, u"~"},
    {kPDFDocEncoding, 0x1D, u"."},
    {kPDFDocEncoding, 0x1E, u"°"},
    {kPDFDocEncoding, 0x1F, u"~"},
    {kPDFDocEncoding, 0x80, u"·"},
    {kPDFDocEncoding, 0x81, u"+"},
    {kPDFDocEncoding, 0x82, u"#"},
    {kPDFDocEncoding, 0x83, u"..."},
    {kPDFDocEncoding, 0x84, u"-"},
    {kPDFDocEncoding, 0x85, u"-"},
    {kPDFDocEncoding, 0x86, u"f"},
    {kPDFDocEncoding, 0x87, u"/"},
    {kPDFDocEncoding, 0x88, u"<"},
    {kPDFDocEncoding, 0x89, u">"},
    {kPDFDocEncoding, 0x8A, u"-"},
    {kPDFDocEncoding, 0x8B, u"%º"},
    {kPDFDocEncoding, 0x8C, u"\""},
    {kPDFDocEncoding, 0x8D, u"\""},
    {kPDFDocEncoding, 0x8E, u"\""},
    {kPDFDocEncoding, 0x8F, u"\u2018"},
    {kPDFDocEncoding, 0x90, u"\u2019"},
    {kPDFDocEncoding, 0x91, u"'"},
    {kPDFDocEncoding, 0x92, u"(TM)"},
    {kPDFDocEncoding, 0x93, u"fi"},
    {kPDFDocEncoding, 0x94, u"fl"},
    {kPDFDocEncoding, 0x95, u"L"},
    {kPDFDocEncoding, 0x96, u"OE"},
    {kPDFDocEncoding, 0x97, u"S"},
    {kPDFDocEncoding, 0x98, u"Ý"},
    {kPDFDocEncoding, 0x99, u"\u017D"},
    {kPDFDocEncoding, 0x9A, u"i"},
    {kPDFDocEncoding, 0x9B, u"l"},
    {kPDFDocEncoding, 0x9C, u"oe"},
    {kPDFDocEncoding, 0x9D, u"s"},
    {kPDFDocEncoding, 0x9E, u"\u017E"},
    {kPDFDocEncoding, 0xA0, u"\u20AC"},
    {kPDFDocEncoding, 0x7F, u"."},
    {kPDFDocEncoding, 0x9F, u"."},
    {kPDFDocEncoding, 0xAD, u"."},
    {kPDFDocEncoding, 0xE9, u"é"},
    {kPDFDocEncoding, 0x41, u"A"},
    // WinAnsiEncoding
    {kWinAnsiEncoding, 0x81, u"\u0081"},
    {kWinAnsiEncoding, 0x8D, u"\u008D"},
    {kWinAnsiEncoding, 0x8F, u"\u008F"},
    {kWinAnsiEncoding, 0x90, u"\u0090"},
    {kWinAnsiEncoding, 0x9D, u"\u009D"},
    {kWinAnsiEncoding, 0x82, u"'"},
    {kWinAnsiEncoding, 0x83, u"f"},
    {kWinAnsiEncoding, 0x84, u"\""},
    {kWinAnsiEncoding, 0x85, u"..."},
    {kWinAnsiEncoding, 0x86, u"+"},
    {kWinAnsiEncoding, 0x87, u"#"},
    {kWinAnsiEncoding, 0x88, u"^"},
    {kWinAnsiEncoding, 0x89, u"%º"},
    {kWinAnsiEncoding, 0x8A, u"S"},
    {kWinAnsiEncoding, 0x8B, u"<"},
    {kWinAnsiEncoding, 0x8C, u"OE"},
    {kWinAnsiEncoding, 0x93, u"\""},
    {kWinAnsiEncoding, 0x94, u"\""},
    {kWinAnsiEncoding, 0x95, u"·"},
    {kWinAnsiEncoding, 0x96, u"-"},
    {kWinAnsiEncoding, 0x97, u"-"},
    {kWinAnsiEncoding, 0x98, u"~"},
    {kWinAnsiEncoding, 0x99, u"(TM)"},
    {kWinAnsiEncoding, 0x9A, u"s"},
    {kWinAnsiEncoding, 0x9B, u">"},
    {kWinAnsiEncoding, 0x9C, u"oe"},
    {kWinAnsiEncoding, 0x9F, u"Ý"},
    {kWinAnsiEncoding, 0x80, u"\u20AC"},
    {kWinAnsiEncoding, 0xE9, u"é"},
    // MacRomanEncoding (every value but the three others)
    {kMacRomanEncoding, 0xA0, u"+"},
    {kMacRomanEncoding, 0xA5, u"·"},
    {kMacRomanEncoding, 0xAA, u"(TM)"},
    {kMacRomanEncoding, 0xAD, u"?"},
    {kMacRomanEncoding, 0xB0, u"?"},
    {kMacRomanEncoding, 0xB2, u"?"},
    {kMacRomanEncoding, 0xB3, u"?"},
    {kMacRomanEncoding, 0xB6, u"?"},
    {kMacRomanEncoding, 0xB7, u"?"},
    {kMacRomanEncoding, 0xB8, u"?"},
    {kMacRomanEncoding, 0xBA, u"?"},
    {kMacRomanEncoding, 0xBD, u"?"},
    {kMacRomanEncoding, 0xC3, u"?"},
    {kMacRomanEncoding, 0xC5, u"?"},
    {kMacRomanEncoding, 0xC6, u"?"},
    {kMacRomanEncoding, 0xD7, u"?"},
    {kMacRomanEncoding, 0xF0, u"?"},
    {kMacRomanEncoding, 0xB9, u"p"},
    {kMacRomanEncoding, 0xC4, u"f"},
    {kMacRomanEncoding, 0xC9, u"..."},
    {kMacRomanEncoding, 0xCA, u" "},
    {kMacRomanEncoding, 0xCE, u"OE"},
    {kMacRomanEncoding, 0xCF, u"oe"},
    {kMacRomanEncoding, 0xD0, u"-"},
    {kMacRomanEncoding, 0xD1, u"-"},
    {kMacRomanEncoding, 0xD2, u"\""},
    {kMacRomanEncoding, 0xD3, u"\""},
    {kMacRomanEncoding, 0xD9, u"Ý"},
    {kMacRomanEncoding, 0xDA, u"/"},
    {kMacRomanEncoding, 0xDB, u"¤"},
    {kMacRomanEncoding, 0xDC, u"<"},
    {kMacRomanEncoding, 0xDD, u">"},
    {kMacRomanEncoding, 0xDE, u"fi"},
    {kMacRomanEncoding, 0xDF, u"fl"},
    {kMacRomanEncoding, 0xE0, u"#"},
    {kMacRomanEncoding, 0xE2, u"'"},
    {kMacRomanEncoding, 0xE3, u"\""},
    {kMacRomanEncoding, 0xE4, u"%º"},
    {kMacRomanEncoding, 0xF5, u"i"},
    {kMacRomanEncoding, 0xF6, u"^"},
    {kMacRomanEncoding, 0xF7, u"~"},
    {kMacRomanEncoding, 0xF9, u"~"},
    {kMacRomanEncoding, 0xFD, u"~"},
    {kMacRomanEncoding, 0xFA, u"'"},
    {kMacRomanEncoding, 0xFB, u"°"},
    {kMacRomanEncoding, 0xFE, u"."},
    {kMacRomanEncoding, 0xFF, u"~"},
    {kMacRomanEncoding, 0x8E, u"é"},
    {tFontEncoding(99), 0x8E, u"é"},
    // MacExpertEncoding
    {kMacExpertEncoding, 0x61, u"A"},
    {kMacExpertEncoding, 0x35, u"5"},
    {kMacExpertEncoding, 0xE2, u"0"},
    {kMacExpertEncoding, 0xC1, u"1"},
    {kMacExpertEncoding, 0x59, u"ffi"},
    {kMacExpertEncoding, 0x48, u"½"},
    {kMacExpertEncoding, 0x4A, u"."},
};

TEST(PDFUtilsTest, EachTableGivesItsApproximations) {
  for (const TableCase& c : kTableCases)
    EXPECT_EQ(std::u16string(c.expected), decoded(std::string(1, char(c.code)), c.encoding))
        << "encoding " << c.encoding << " code " << int(c.code);
}

TEST(PDFUtilsTest, ACustomMapWinsOverAStringMapWhichWinsOverTheTable) {
  const u16 custom[] = {'C'};
  const u16 mapped[] = {'M', 'M'};
  CStringMap map;
  map.put('a', mapped, 2);
  map.put('b', mapped, 1);
  CCMapCustom customMap;
  ASSERT_EQ(1, customMap.init('a', 'c'));
  ASSERT_EQ(1, customMap.set('a', custom, 1));
  EXPECT_EQ(u"CMc", decoded("abc", kPDFDocEncoding, &map, &customMap));
  EXPECT_EQ(u"MMMc", decoded("abc", kPDFDocEncoding, &map, nullptr));
  EXPECT_EQ(u"Cbc", decoded("abc", kPDFDocEncoding, nullptr, &customMap));
  map.put('b', custom, 0);
  EXPECT_EQ(u".", decoded("b", kPDFDocEncoding, &map));
  map.removeAll();
  EXPECT_FALSE(map.hasEntry('a'));
}

TEST(PDFUtilsTest, ALongResultIsAppendedWhole) {
  const std::string bytes(700, 'x');
  EXPECT_EQ(std::u16string(700, u'x'), decoded(bytes, kPDFDocEncoding));
  std::u16string ligatures;
  for (int i = 0; i < 300; ++i) ligatures += u"fi";
  EXPECT_EQ(ligatures, decoded(std::string(300, '\x93'), kPDFDocEncoding));
}

TEST(PDFUtilsTest, APieceOf255UnitsOrMoreGoesStraightToTheResult) {
  uisString255 buffer;
  buffer.count = 0;
  CXString out;
  const u16 a[] = {'a', 'b'};
  CPDFUtils::appendUStr(&buffer, a, 2, &out, 1);
  EXPECT_EQ(2u, buffer.count);
  EXPECT_EQ(u16('c'), buffer.units[1]);
  std::u16string longPiece(300, u'z');
  CPDFUtils::appendUStr(&buffer, reinterpret_cast<const u16*>(longPiece.data()), 300, &out, 0);
  EXPECT_EQ(0u, buffer.count);
  EXPECT_EQ(302u, out.length());
  EXPECT_EQ(u16('a'), out.charAt(0));
}

TEST(PDFUtilsTest, ACustomMapNeedsAnOrderedRange) {
  CCMapCustom map;
  EXPECT_EQ(0, map.init(5, 4));
  EXPECT_EQ(0, map.init(0, 0));
  EXPECT_EQ(1, map.init(0, 0xFFFF));
  const u16 x[] = {'x'};
  EXPECT_EQ(1, map.set(0xFFFF, x, 1));
  ASSERT_NE(nullptr, map.get(0xFFFF));
  CCMapCustom copy(map);
  map.reset();
  EXPECT_EQ(nullptr, map.get(0xFFFF));
  ASSERT_NE(nullptr, copy.get(0xFFFF));
  EXPECT_EQ(nullptr, copy.get(0x10000));
}

}  // namespace
