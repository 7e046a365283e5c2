// The reply tokenizer: lines by each separator flag, tokens with and
// without the line-end flag, leading blanks, empty lines and the empty
// token, the search operations; and the token's readers of numbers, times
// and the three HTTP date forms and WebDAV's.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CStringParser.h"
#include "CToken.h"
#include "CXString.h"

namespace {

// A token is a pair of offsets into a longer text with no zero byte at its end, so the copy needs
// both the start and the length.
std::string bytesOf(const CToken& token) { return std::string(token.getText() + token.getStart(), token.getLength()); }

// Every line of `text`, as getNextLine answers them until it answers 0.
std::vector<std::string> linesOf(const char* text, unsigned flags, const char* separator = nullptr) {
  // The tokens point into the text, so linesOf copies the bytes of each line before it returns.
  CStringParser parser(text, unsigned(std::strlen(text)));
  EXPECT_EQ(1, parser.setLineSeparator(flags, separator));
  std::vector<std::string> lines;
  CToken line;
  while (parser.getNextLine(line)) lines.push_back(line.isEmpty() ? "<empty>" : bytesOf(line));
  return lines;
}

// Every token of the single line `text` ended by "\n", until getNextToken
// answers 0 or (for a line-end token) answers the same token again.
std::vector<std::string> tokensOf(const std::string& text, unsigned flags, const char* separator = nullptr) {
  // The added "\n" is what lets getNextLine deliver the text as a line at all. The string is a
  // local of its own because the parser and the tokens read its bytes until the function returns.
  const std::string line = text + "\n";
  CStringParser parser(line.data(), unsigned(line.size()));
  parser.setLineSeparator(CStringParser::kLineLF, nullptr);
  EXPECT_EQ(1, parser.setTokenSeparator(flags, separator));
  CToken current;
  EXPECT_EQ(1, parser.getNextLine(current));
  std::vector<std::string> tokens;
  CToken token;
  // The start of the previous token tells a repeated line-end token from a new one. An empty token
  // has no start to compare, so it resets the mark to kNotFound.
  unsigned lastStart = CToken::kNotFound;
  // The limit of ten ends the loop even if the parser went on answering tokens, so a fault shows
  // as a failed comparison and not as a test that hangs.
  while (parser.getNextToken(token) && tokens.size() < 10) {
    if (!token.isEmpty() && token.getStart() == lastStart) break;
    lastStart = token.isEmpty() ? CToken::kNotFound : token.getStart();
    tokens.push_back(token.isEmpty() ? "<empty>" : bytesOf(token));
  }
  return tokens;
}

using Lines = std::vector<std::string>;

TEST(StringParserTest, LinesEndAtEachKindOfSeparator) {
  // Bytes after the last separator are not a line: "c" is dropped here, and "no separator" below
  // gives no line at all.
  EXPECT_EQ((Lines{"a", "b"}), linesOf("a\r\nb\r\nc", CStringParser::kLineText, "\r\n"));
  EXPECT_EQ((Lines{"a", "<empty>", "b"}), linesOf("a\n\nb\n", CStringParser::kLineLF));
  // With both flags each of the two bytes ends a line by itself, so "\r\n" after "a" gives "a" and
  // then an empty line. The text separator above takes the pair as one.
  EXPECT_EQ((Lines{"a", "<empty>", "b"}), linesOf("a\r\nb\r", CStringParser::kLineCR | CStringParser::kLineLF));
  // The last byte ends the last line and belongs to none.
  EXPECT_EQ((Lines{"200 OK"}), linesOf("200 OKx", CStringParser::kLineLastByte));
  // The flags work together: "\n" ends "a", then the final "d" ends "bc" and is left out.
  EXPECT_EQ((Lines{"a", "bc"}), linesOf("a\nbcd", CStringParser::kLineLF | CStringParser::kLineLastByte));
  EXPECT_EQ((Lines{}), linesOf("no separator", CStringParser::kLineLF));
}

TEST(StringParserTest, ASeparatorTextMustBeGiven) {
  CStringParser parser;
  EXPECT_EQ(0, parser.setLineSeparator(CStringParser::kLineText, nullptr));
  EXPECT_EQ(0, parser.setTokenSeparator(CStringParser::kTokenText, nullptr));
  // The space flag names its own separator, so it needs no text; only the text flags refuse a null
  // one.
  EXPECT_EQ(1, parser.setTokenSeparator(CStringParser::kTokenSpace, nullptr));
}

TEST(StringParserTest, TokensFollowTheSeparatorRules) {
  using P = CStringParser;
  // Blanks as separators are a different thing from kTokenLeadingBlanks, which the later cases use
  // to drop blanks only before a token.
  const unsigned blanks = P::kTokenSpace | P::kTokenTab;
  const struct {
    const char* line;
    unsigned flags;
    const char* separator;
    Lines tokens;
  } cases[] = {
      // Leading and repeated separators make no empty tokens.
      {"  227 Entering\tPassive  Mode", blanks, nullptr, {"227", "Entering", "Passive", "Mode"}},
      // A one-byte last token is lost without flag 64 and kept with it.
      {"drwx 2 a", blanks, nullptr, {"drwx", "2"}},
      {"drwx 2 a", blanks | P::kTokenLineEnd, nullptr, {"drwx", "2", "a"}},
      {"size 42", blanks, nullptr, {"size", "42"}},
      // A line that ends in separators gives the empty token once.
      {"a b  ", P::kTokenSpace, nullptr, {"a", "b", "<empty>"}},
      {"a b ", P::kTokenSpace, nullptr, {"a", "b"}},
      // The rest of a line as one token, its leading blanks dropped, inner
      // blanks kept.
      {"   text/html; charset=x", P::kTokenText | P::kTokenLineEnd | P::kTokenLeadingBlanks, ";",
       {"text/html", "charset=x"}},
      {"\t a, b ,c", P::kTokenText | P::kTokenLineEnd | P::kTokenLeadingBlanks, ",", {"a", "b ", "c"}},
      {"Content-Length: 12", P::kTokenText | blanks, ":", {"Content-Length", "12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // In "\t a, b ,c" the comma is the only separator, so the blank after "b" belongs to the
    // token, while those before "a" and "b" are dropped.
    EXPECT_EQ(c.tokens, tokensOf(c.line, c.flags, c.separator));
  }
}

TEST(StringParserTest, ALineEndTokenIsAnsweredAgain) {
  const char text[] = "key value rest\n";
  CStringParser parser(text, unsigned(std::strlen(text)));
  parser.setLineSeparator(CStringParser::kLineLF, nullptr);
  parser.setTokenSeparator(CStringParser::kTokenSpace, nullptr);
  CToken token;
  ASSERT_EQ(1, parser.getNextLine(token));
  ASSERT_EQ(1, parser.getNextToken(token));
  // The separators may change in the middle of a line. The parser keeps its place after "key", and
  // the new flags apply from there, so the rest of the line comes out as one token.
  parser.setTokenSeparator(CStringParser::kTokenLineEnd | CStringParser::kTokenLeadingBlanks, nullptr);
  ASSERT_EQ(1, parser.getNextToken(token));
  EXPECT_EQ("value rest", bytesOf(token));
  // Reading a line-end token does not move the parser on, so a loop that runs until getNextToken
  // answers 0 would not end with this flag; it needs a stop of its own.
  ASSERT_EQ(1, parser.getNextToken(token));
  EXPECT_EQ("value rest", bytesOf(token));
}

TEST(StringParserTest, AParserOnATokenReadsOnlyItsBytes) {
  const char text[] = "outer 12:30:45 tail";
  // Both offsets are inclusive: bytes 6 to 13 are "12:30:45". The third token must end at byte 13
  // although the text goes on with " tail".
  CToken inner(6, 13, text);
  CStringParser parser(inner);
  parser.setTokenSeparator(CStringParser::kTokenText | CStringParser::kTokenLineEnd, ":");
  Lines tokens;
  CToken token;
  // The count of three is needed because "45" is a line-end token and would be answered again.
  for (int i = 0; i < 3 && parser.getNextToken(token); ++i) tokens.push_back(bytesOf(token));
  EXPECT_EQ((Lines{"12", "30", "45"}), tokens);
}

TEST(StringParserTest, SearchesFindTextsWhollyInsideTheText) {
  const char text[] = "<a>one</a><a>two</a>";
  CStringParser parser(text, unsigned(std::strlen(text)));
  // Offset 3 is the "o" of "one". At offset 18 only "a>" is left of the 20 bytes, so a match of
  // three bytes would run past the end and is refused.
  EXPECT_EQ(1, parser.match(3, "one", 3));
  EXPECT_EQ(0, parser.match(18, "a>x", 3));
  CToken token;
  // Each call starts after the pair found before it, which is why the same arguments give "one",
  // then "two", then 0.
  ASSERT_EQ(1, parser.getNextToken("<a>", "</a>", token));
  EXPECT_EQ("one", bytesOf(token));
  ASSERT_EQ(1, parser.getNextToken("<a>", "</a>", token));
  EXPECT_EQ("two", bytesOf(token));
  EXPECT_EQ(0, parser.getNextToken("<a>", "</a>", token));

  const char list[] = "a;;b";
  CStringParser separated(list, 4);
  // This form stops in front of the separator and does not step over it, unlike the form with a
  // start and an end text.
  ASSERT_EQ(1, separated.getNextToken(";", token));
  EXPECT_EQ("a", bytesOf(token));
  // The next token starts at the separator itself: no bytes.
  ASSERT_EQ(1, separated.getNextToken(";", token));
  EXPECT_EQ(0u, token.getLength());
  // A token without bytes still has a place in the text, so isEmpty is false; only a token that
  // was given no text, as in the next test, is empty. Length 0 alone doesn't tell the two apart.
  EXPECT_FALSE(token.isEmpty());
}

TEST(TokenTest, LengthsAndTheEmptyToken) {
  const char text[] = "abc";
  const CToken empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(0u, empty.getLength());
  EXPECT_EQ(0, empty[0]);
  // As the last offset is inclusive, a token of no bytes has its last offset one before its first:
  // 1 and 0.
  const CToken none(1, 0, text);
  EXPECT_FALSE(none.isEmpty());
  EXPECT_EQ(0u, none.getLength());
  EXPECT_TRUE(none.toString().isEmpty());
  const CToken all(0, 2, text);
  EXPECT_EQ(3u, all.getLength());
  EXPECT_EQ('c', all[2]);
  EXPECT_EQ(0, all[3]);
  EXPECT_TRUE(all.toString().equals(CXString("abc"), kStringCompareExact));
}

TEST(TokenTest, ComparisonsAndSearches) {
  const char text[] = "xContent-Lengthx";
  // The token leaves out the "x" at each end of the text, so a comparison or search that strayed
  // outside it would show.
  const CToken token(1, 14, text);
  EXPECT_TRUE(token.equals("content-length", kTokenCompareIgnoreCase));
  EXPECT_FALSE(token.equals("content-length", kTokenCompareExact));
  EXPECT_TRUE(token == "Content-Length");
  // Equality needs the same length; a text that is only the beginning of the token is not equal.
  EXPECT_FALSE(token == "Content-Lengt");
  EXPECT_TRUE(token.startsWith("CONTENT", kTokenCompareIgnoreCase));
  EXPECT_FALSE(token.startsWith("Content-Length-X", kTokenCompareIgnoreCase));
  // The answer counts from the start of the token: the hyphen is byte 8 of the text but 7 of the
  // token.
  EXPECT_EQ(7u, token.indexOf("-"));
  EXPECT_EQ(0u, token.indexOf(""));
  EXPECT_EQ(CToken::kNotFound, token.indexOf("x"));  // outside the token
}

TEST(TokenTest, SubtokensOutsideTheTokenAreTheWholeToken) {
  const char text[] = "0123456789";
  const CToken token(2, 7, text);  // "234567"
  // The second number is a count, not an end. From 3, three bytes are left, so a count of 4 does
  // not fit and the whole token comes back; it is not cut to "567". A count of 0 does fit and
  // gives no bytes.
  const struct {
    unsigned from;
    unsigned count;
    const char* bytes;
  } cases[] = {
      {1, 2, "34"}, {0, 6, "234567"}, {2, CToken::kToTheEnd, "4567"}, {6, 1, "234567"},
      {9, CToken::kToTheEnd, "234567"}, {3, 4, "234567"}, {3, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(c.bytes, bytesOf(token.subtoken(c.from, c.count)));
  }
}

// A token over the whole of `text`, kept alive by the caller.
CToken tokenOf(const std::string& text) {
  // An empty text has no last byte, so its last offset is -1 as an unsigned number, one before
  // offset 0.
  return text.empty() ? CToken(0, unsigned(-1), text.c_str()) : CToken(0, unsigned(text.size() - 1), text.c_str());
}

TEST(TokenTest, NumberReaders) {
  // 4294967295 is the largest 32-bit value; one more is refused and does not wrap to 0. "123" is
  // refused for its three digits where two are allowed, whatever its value.
  const struct {
    const char* text;
    unsigned maxDigits;
    int number;
    unsigned value;
  } numbers[] = {
      {"0", 15, 1, 0}, {"4294967295", 15, 1, 4294967295u}, {"4294967296", 15, 0, 0},
      {"123456789012345", 15, 0, 0}, {"1234567890123456", 16, 0, 0}, {"123", 2, 0, 0},
      {"12a", 15, 0, 0}, {"", 15, 0, 0}, {"-1", 15, 0, 0},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    unsigned value = 0;
    EXPECT_EQ(c.number, tokenOf(text).isANumber(&value, c.maxDigits));
    if (c.number) {
      EXPECT_EQ(c.value, value);
    }
  }
  // Eight hex digits fill 32 bits and a ninth is refused. An empty text is a hex number of value
  // 0, while isANumber refuses it.
  const struct {
    const char* text;
    int hex;
    unsigned value;
  } hexes[] = {{"1A2b", 1, 0x1A2B}, {"ffffffff", 1, 0xFFFFFFFF}, {"123456789", 0, 0}, {"1g", 0, 0}, {"", 1, 0}};
  for (const auto& c : hexes) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    // Starting at 7 shows that the value 0 for an empty text was really written.
    unsigned value = 7;
    EXPECT_EQ(c.hex, tokenOf(text).isHex(&value));
    if (c.hex) {
      EXPECT_EQ(c.value, value);
    }
  }
  EXPECT_EQ(0, CToken().isANumber(nullptr, 15));
  unsigned zero = 7;
  EXPECT_EQ(1, CToken().isHex(&zero));
  EXPECT_EQ(0u, zero);
}

TEST(TokenTest, FloatsYearsDaysAndMonths) {
  double real = 0;
  // The temporary string lives until the end of the whole expression, so the token must be used
  // within it and not stored.
  EXPECT_EQ(1, tokenOf("12.25").isAFloat(&real));
  EXPECT_DOUBLE_EQ(12.25, real);
  // A float needs one point with digits on both sides; a whole number is not one.
  for (const char* bad : {"12", ".5", "5.", "1.2.3", "1a.5"}) EXPECT_EQ(0, tokenOf(bad).isAFloat(&real)) << bad;

  // Years of one or two digits are completed: up to 70 they get 2000, so 70 is 2070, and from 71
  // they get 1900, so 71 is 1971. "100" is kept as it stands, and 65536 no longer fits the 16-bit
  // result.
  const struct {
    const char* text;
    int ok;
    unsigned short year;
  } years[] = {{"0", 1, 2000}, {"70", 1, 2070}, {"71", 1, 1971}, {"99", 1, 1999}, {"100", 1, 100},
               {"1994", 1, 1994}, {"65536", 0, 0}, {"19x4", 0, 0}};
  for (const auto& c : years) {
    unsigned short year = 0;
    const std::string text = c.text;
    EXPECT_EQ(c.ok, tokenOf(text).isAYear(&year)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.year, year) << c.text;
    }
  }
  unsigned char day = 0;
  EXPECT_EQ(1, tokenOf("06").isADay(&day));
  EXPECT_EQ(6, day);
  // The day must lie from 1 to 31, and "006" fails for its third digit although its value is in
  // range.
  for (const char* bad : {"0", "32", "006", "x"}) EXPECT_EQ(0, tokenOf(bad).isADay(&day)) << bad;
  unsigned char month = 0;
  EXPECT_EQ(1, tokenOf("Dec").isAMonth(&month));
  EXPECT_EQ(12, month);
  // Month names are compared with their case, which also makes the date with "nov" below fail.
  EXPECT_EQ(0, tokenOf("dec").isAMonth(&month));
}

TEST(TokenTest, Times) {
  // Seconds may be left out and then read as 0, but a colon with nothing after it is refused.
  // "25:00" is accepted with hour 25, so a caller can't rely on an hour below 24.
  const struct {
    const char* text;
    int ok;
    int hour, minute, second;
  } cases[] = {
      {"08:49:37", 1, 8, 49, 37}, {"8:5", 1, 8, 5, 0}, {"25:00", 1, 25, 0, 0}, {"12:61", 0, 0, 0, 0},
      {"60:00", 0, 0, 0, 0},      {"xx:10:05", 0, 0, 0, 0}, {"12:30:60", 0, 0, 0, 0}, {"12:30:", 0, 0, 0, 0},
      {"123:00", 0, 0, 0, 0},     {"12", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The 9 shows that a time without seconds really sets them to 0.
    unsigned char hour = 0, minute = 0, second = 9;
    ASSERT_EQ(c.ok, tokenOf(c.text).isATime(&hour, &minute, &second));
    if (!c.ok) continue;
    EXPECT_EQ(c.hour, hour);
    EXPECT_EQ(c.minute, minute);
    EXPECT_EQ(c.second, second);
  }
}

// The defaults let a failing case give just its text and 0; its other fields are not compared.
struct tDateCase {
  const char* text;
  int ok;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

void expectDate(const tDateCase& c, bool iso) {
  SCOPED_TRACE(c.text);
  const std::string text = c.text;
  unsigned short year = 0;
  unsigned char month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const CToken token = tokenOf(text);
  const int ok = iso ? token.isISO8601Date(&year, &month, &day, &hour, &minute, &second)
                     : token.isADate(&year, &month, &day, &hour, &minute, &second);
  // A failed ASSERT leaves only this function, so the loops in the tests below go on with the next
  // case.
  ASSERT_EQ(c.ok, ok);
  if (!ok) return;
  EXPECT_EQ(c.year, year);
  EXPECT_EQ(c.month, month);
  EXPECT_EQ(c.day, day);
  EXPECT_EQ(c.hour, hour);
  EXPECT_EQ(c.minute, minute);
  EXPECT_EQ(c.second, second);
}

TEST(TokenTest, HttpDates) {
  // The order of the parts tells the forms apart: with the month before the day, the year must
  // follow the time, so "Sun Nov 6 1994 08:49:37" is refused. The zone name may be missing, and
  // "94" becomes 1994 by the rule for short years.
  const tDateCase cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 1, 1994, 11, 6, 8, 49, 37},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 1, 1994, 11, 6, 8, 49, 37},
      {"Sun Nov  6 08:49:37 1994", 1, 1994, 11, 6, 8, 49, 37},
      {"  Mon, 1 Jan 2001 00:00:00", 1, 2001, 1, 1, 0, 0, 0},
      {"Sun, 06 nov 1994 08:49:37 GMT", 0},
      {"Sun, 32 Nov 1994 08:49:37 GMT", 0},
      {"Sun, 06 Nov 1994", 0},
      {"Sun, 06 Nov 1994 08:61:37 GMT", 0},
      {"Sunday, 06-Nov-94", 0},
      {"Sun Nov 6 08:49:37", 0},
      {"Sun Nov 6 1994 08:49:37", 0},
      {"", 0},
  };
  for (const auto& c : cases) expectDate(c, false);
}

TEST(TokenTest, IsoDates) {
  // The offset is taken away to get UTC: 12:30 at +02:00 is 10:30, and at -01:45 it is 14:15. A
  // fraction of a second is dropped before "Z" but refused before a numeric offset, and a date
  // without any zone is refused.
  const tDateCase cases[] = {
      {"2010-05-01T12:30:00Z", 1, 2010, 5, 1, 12, 30, 0},
      {"2010-05-01T12:30:45.25Z", 1, 2010, 5, 1, 12, 30, 45},
      {"2010-05-01T12:30:00+02:00", 1, 2010, 5, 1, 10, 30, 0},
      {"2010-05-01T12:30:00-01:45", 1, 2010, 5, 1, 14, 15, 0},
      // The offset carries into the day, the month and the year.
      {"2010-05-01T01:30:00+02:00", 1, 2010, 4, 30, 23, 30, 0},
      {"2009-12-31T23:30:00-01:00", 1, 2010, 1, 1, 0, 30, 0},
      {"2010-05-01T12:30:00.25+01:00", 0},
      {"2010-05-01T12:30:00", 0},
      {"2010-05-01 12:30:00Z", 0},
      {"20100-05-01T12:30:00Z", 0},
      {"2010-05-01T12:30:00+0200", 0},
      {"2010-05-01T12:30Z", 0},
  };
  for (const auto& c : cases) expectDate(c, true);
}

}  // namespace
