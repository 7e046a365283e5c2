/*
 * Checks the conversions between numbers, words, hexadecimal digits and text that the XML code
 * uses. Most cases stand in tables of an input and its expected result, run through one loop.
 * Malformed input is expected to give a defined value, such as 0 or an empty text, and not an
 * error.
 */
#include "xmlNumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CXString.h"
#include "TestStrings.h"
#include "ommMemory.h"

namespace {

std::string utf8(const CXString& text) { return text.getCharBuf(); }

TEST(XMLNumberText, IntegersWriteAndReadBackTheirDecimalText) {
  const struct {
    int64 value;
    const char* text;
  } cases[] = {{0, "0"}, {-1, "-1"}, {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "-9223372036854775808"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, utf8(int64ToString(c.value)));
    // The size has to hold the 20 characters of INT64_MIN and the closing NUL.
    char buffer[kxmlInt64TextSize];
    int64ToCString(c.value, buffer);
    EXPECT_STREQ(c.text, buffer);
    EXPECT_EQ(c.value, stringToInt64(CXString(c.text)));
  }
}

// A sign counts only as the very first character and leading zeros are skipped. A leading blank
// already ends the number, so " 5" gives 0.
TEST(XMLNumberText, ReadingStopsAtTheFirstCharacterThatIsNoDigit) {
  const struct {
    const char* text;
    int64 value;
  } cases[] = {{"+12", 12}, {"12abc", 12}, {"-", 0}, {"", 0}, {" 5", 0}, {"-0012", -12}};
  for (const auto& c : cases) EXPECT_EQ(c.value, stringToInt64(CXString(c.text))) << c.text;
  // Overflow wraps in two's complement.
  EXPECT_EQ(INT64_MIN, stringToInt64(CXString("9223372036854775808")));
}

TEST(XMLNumberText, WhiteSpaceIsBlankLineFeedCarriageReturnAndTabOnly) {
  EXPECT_EQ(-1, indexOfWhiteSpace(CXString("abc")));
  EXPECT_EQ(-1, indexOfWhiteSpace(textOf(u"a\x1E"
                                         u"b")));  // the line-break marker is no white space
  EXPECT_EQ(1, indexOfWhiteSpace(textOf(u"a\tb c")));
  EXPECT_EQ(2, indexOfWhiteSpace(textOf(u"ab\n")));
  EXPECT_EQ(0, indexOfWhiteSpace(textOf(u"\r")));
}

// Taking a word also removes the white space behind it when another word follows: "\t 12  34\r\n"
// leaves "34\r\n", not "  34\r\n". A text of blanks only gives an empty word and ends up empty
// itself.
TEST(XMLNumberText, WordsComeOffTheFrontWithTheWhiteSpaceAroundThem) {
  CXString text = textOf(u"\t 12  34\r\n");
  EXPECT_EQ("12", utf8(getNextSubString(&text)));
  EXPECT_EQ(u"34\r\n", unitsOf(text));
  EXPECT_EQ("34", utf8(getNextSubString(&text)));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ("", utf8(getNextSubString(&text)));

  CXString blanks = textOf(u" \t ");
  EXPECT_EQ("", utf8(getNextSubString(&blanks)));
  EXPECT_TRUE(blanks.isEmpty());
}

TEST(XMLNumberText, HexadecimalDigitsBecomeBytesInPairs) {
  unsigned char** handle = nullptr;
  // The handle starts with 7 bytes and is used for each case, so every conversion has to set its
  // size anew: to 2, 2, 0 and then 1.
  ASSERT_EQ(1, ommNewHdl(7, 0, &handle));
  // White space between digits is skipped and a last digit without a partner is dropped, so "0a
  // 1B\r\n2" gives two bytes. The literal with \x0661 is split because the escape would otherwise
  // take the following digits in.
  const struct {
    std::u16string_view text;
    std::string bytes;
  } cases[] = {
      {u"0a 1B\r\n2", std::string("\x0A\x1B")},
      {u"fF00", std::string("\xFF\x00", 2)},
      {u"xyz", std::string()},
      {u"\x0661"
       u"12",
       std::string("\x12")},  // digits of other scripts are not hexadecimal
  };
  for (const auto& c : cases) {
    ASSERT_EQ(1, stringToHexHandle(textOf(c.text), handle));
    EXPECT_EQ(c.bytes, std::string(reinterpret_cast<char*>(*handle), ommGetHdlSize(handle)));
  }
  ommDisposeHdl(handle);
}

}  // namespace
