#include "CXString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CStdVector.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "ommMemory.h"
#include "runtime/ommMemoryInternal.h"
#include "uStringUtils.h"
#include "uisString.h"

namespace {

// ---- Construction and assignment

TEST(CXStringConstruction, NullInputs) {
  EXPECT_TRUE(CXString(static_cast<const char*>(nullptr)).isEmpty());
  EXPECT_TRUE(CXString(static_cast<const unsigned short*>(nullptr)).isEmpty());
  EXPECT_TRUE(CXString(static_cast<const uisString255*>(nullptr)).isEmpty());

  CXString text("kept");
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(u"kept", unitsOf(text));
  text = static_cast<const unsigned short*>(nullptr);
  EXPECT_EQ(u"", unitsOf(text));
}

TEST(CXStringConstruction, OtherForms) {
  const unsigned short units[] = {'a', '\n', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(u"a\n\U0001F600", unitsOf(CXString(units)));  // UTF-16 input keeps its LF

  uisString255 counted = {3, {'x', '\n', 'z'}};
  EXPECT_EQ(u"x\nz", unitsOf(CXString(&counted)));
  counted.count = 0;
  EXPECT_EQ(u"", unitsOf(CXString(&counted)));

  const unsigned char pascal[] =
      "\x05"
      "a\r\nb\xC3";  // the cut sequence at the end goes
  EXPECT_EQ(u"a\rb", unitsOf(CXString(pascal)));

  EXPECT_EQ(u"a", unitsOf(CXString('a')));
  EXPECT_EQ(u"\r", unitsOf(CXString('\n')));
  EXPECT_EQ(u"", unitsOf(CXString('\xC3')));
  EXPECT_EQ(u"\u0093", unitsOf(CXString('\x93')));
}

TEST(CXStringConstruction, CopiesShareNoBuffer) {
  CXString original("abc");
  const char* originalBuffer = original.getCharBuf();
  CXString copy(original);
  CXString assigned("a much longer text than abc");
  assigned.getCharBuf();
  assigned = original;
  original = "xyz";
  EXPECT_STREQ("abc", copy.getCharBuf());
  EXPECT_STREQ("abc", assigned.getCharBuf());
  EXPECT_STREQ("xyz", original.getCharBuf());
  EXPECT_EQ(originalBuffer, original.getCharBuf());  // same size: the buffer is reused
}

// ---- Line ends and composition

TEST(CXStringLineEnds, ByteInputUsesCROnly) {
  const struct {
    const char* utf8;
    std::u16string_view expected;
  } cases[] = {
      {"a\r\nb\nc\rd", u"a\rb\rc\rd"}, {"\n\n", u"\r\r"}, {"\r\n\n", u"\r\r"}, {"\n\r\n", u"\r\r"}, {"\r\r\n", u"\r\r"},
      {"no line end", u"no line end"},
      // Line ends among decoded characters and after the byte-order mark
      {"\xC3\xA4\n\xE2\x82\xAC\r\n", u"\u00E4\r\u20AC\r"},
      {"\xEF\xBB\xBF\n", u"\r"},
      {"\xF0\x9F\x98\x80\n\n", u"\U0001F600\r\r"},
      {"a long run of plain letters\nthen \xC3\xA9", u"a long run of plain letters\rthen \u00E9"},
      // An LF byte taken as a sequence's trail byte is no line end.
      {"\xC3\n", u"J"},
      {"\xE2\x82\n\n", u"\u200A\r"},
      // An overlong LF is a line end like any other.
      {"a\xC0\x8A", u"a\r"},
      // In each place of the words of eight that a run of ASCII is read in
      {"\nbcdefgh", u"\rbcdefgh"},
      {"abcdefg\n", u"abcdefg\r"},
      {"abcdefgh\n", u"abcdefgh\r"},
      {"abcdefghijklmno\npq", u"abcdefghijklmno\rpq"},
      {"abcdefgh\xC3\xA4ijklmnop\n", u"abcdefgh\u00E4ijklmnop\r"},
      {"abc\xC3\xA4\ndefghijk", u"abc\u00E4\rdefghijk"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, unitsOf(CXString(c.utf8))) << c.utf8;
    CXString assigned;
    assigned.setFromUTF8(c.utf8);
    EXPECT_EQ(c.expected, unitsOf(assigned)) << c.utf8;
  }
}

TEST(CXStringAppend, ComposeJoinsAcrossTheJoinOnly) {
  const char* decomposedE = "e\xCC\x81";  // e, combining acute: input keeps its composition
  CXString text(decomposedE);
  EXPECT_EQ(u"e\u0301", unitsOf(text));

  CXString joined("caf");
  const unsigned short tail[] = {'e', 0x0301, 'e', 0x0301, '\n'};
  joined.append(tail, 1);
  const unsigned short marks[] = {0x0301, 'e', 0x0301, '\n'};
  joined.append(marks, 4, 1);
  EXPECT_EQ(u"caf\u00E9e\u0301\r", unitsOf(joined));  // only the join composes; LF becomes CR

  CXString plain("x");
  plain.append(marks, 4);
  EXPECT_EQ(u"x\u0301e\u0301\n", unitsOf(plain));

  plain.setUChars(marks, 2, 1);
  EXPECT_EQ(u"\u0301e", unitsOf(plain));
  plain.append(static_cast<const unsigned short*>(nullptr), 3, 1);
  plain.append(marks, 0, 1);
  EXPECT_EQ(u"\u0301e", unitsOf(plain));
}

TEST(CXStringAppend, OwnUnitsMayBeAppended) {
  CXString text(std::string(100, 'a').c_str());
  for (int compose = 0; compose <= 1; ++compose) {
    u32 count = 0;
    const unsigned short* units = text.getUCharPtrReadOnly(&count);
    text.append(units, count, compose);  // grows the buffer the units lie in
  }
  EXPECT_EQ(400u, text.length());
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  text.setUChars(units + 390, 10, 0);
  EXPECT_EQ(u"aaaaaaaaaa", unitsOf(text));
}

TEST(CXStringAppend, SetUCharsTakesAnyPartOfTheStringsOwnUnits) {
  // Short texts live inside the string object, longer ones in a buffer.
  for (const size_t length : {10u, 300u}) {
    std::u16string all;
    for (size_t i = 0; i < length; ++i) all += char16_t(u'a' + i % 26 + (i / 26) % 2 * (u'A' - u'a'));
    const struct {
      size_t start, count;
    } cases[] = {{0, length}, {0, 0}, {0, 1}, {length - 3, 3}, {2, length - 4}, {length / 2, length / 2}};
    for (const auto& c : cases) {
      for (const int compose : {0, 1}) {
        CXString text = textOf(all);
        u32 count = 0;
        const unsigned short* units = text.getUCharPtrReadOnly(&count);
        ASSERT_EQ(length, count);
        text.setUChars(units + c.start, u32(c.count), compose);
        EXPECT_EQ(all.substr(c.start, c.count), unitsOf(text)) << length << " " << c.start << " " << c.count;
      }
    }
  }
  CXString text("kept\n");
  const unsigned short lineFeed[] = {'a', '\n'};
  text.setUChars(lineFeed, 2, 0);
  EXPECT_EQ(u"a\n", unitsOf(text)) << "units keep their LF";
  text.setUChars(nullptr, 5, 0);
  EXPECT_EQ(u"", unitsOf(text));
}

TEST(CXStringAppend, OtherForms) {
  CXString text("ab");
  EXPECT_EQ(u"abcd", unitsOf(text.append(CXString("cd"))));
  EXPECT_EQ(u"abcde", unitsOf(text += CXString("e")));
  uisString255 counted = {2, {'\n', 'f'}};
  text.append(&counted);
  text.append(static_cast<const uisString255*>(nullptr));
  EXPECT_EQ(u"abcde\nf", unitsOf(text));
  EXPECT_EQ(u"x\ry", unitsOf(CXString("x") + "\ny"));
  EXPECT_EQ(u"xy", unitsOf(CXString("x") + CXString("y")));
  EXPECT_EQ(u"v65535", unitsOf(CXString("v") + static_cast<unsigned short>(65535)));
}

// ---- Reading

TEST(CXStringRead, UnitsAndWritableBuffer) {
  CXString text("abc");
  EXPECT_EQ('b', text.charAt(1));
  EXPECT_EQ(0xFFFF, text.charAt(3));

  unsigned short* buffer = nullptr;
  ASSERT_EQ(1, text.getUCharPtrReadWrite(&buffer, 10));
  EXPECT_EQ(0, std::memcmp(buffer, u"abc", 6));  // holds the current text
  u32 count = 99;
  EXPECT_EQ(nullptr, text.getUCharPtrReadOnly(&count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, text.getUCharPtrReadOnlyTerminated()[0]);
  buffer[3] = 'd';
  text.releaseUCharPtrReadWrite(4);
  EXPECT_EQ(u"abcd", unitsOf(text));

  u32 length = 0;
  unsigned short* same = text.getUCharPtrReadWrite(&length);
  ASSERT_NE(nullptr, same);
  EXPECT_EQ(4u, length);
  text.releaseUCharPtrReadWrite(2);
  EXPECT_EQ(u"ab", unitsOf(text));

  EXPECT_EQ(0, text.getUCharPtrReadWrite(&buffer, 0x80000000u));
  EXPECT_EQ(nullptr, buffer);

  const unsigned short* terminated = text.getUCharPtrReadOnlyTerminated();
  EXPECT_EQ(0, std::memcmp(terminated, u"ab", 6));
}

TEST(CXStringRead, NewUString) {
  unsigned short* copy = nullptr;
  ASSERT_EQ(1, CXString("a\nb").getNewUString(&copy));
  const unsigned short expected[] = {'a', '\r', 'b', 0};
  EXPECT_EQ(1, uStringsAreEqual(copy, expected));
  uStringDispose(copy);
}

TEST(CXStringRead, IsoStrIsLimitedByTheByteSize) {
  const CXString text(std::string(300, 'q').c_str());
  const struct {
    u32 size;
    u32 expectedCount;
  } cases[] = {{516, 256}, {100, 48}, {7, 1}, {5, 0}, {4, 0}};
  for (const auto& c : cases) {
    uisString255 out;
    out.count = 12345;
    text.getIsoStr(&out, c.size);
    EXPECT_EQ(c.expectedCount, out.count) << c.size;
  }
  uisString255 untouched;
  untouched.count = 7;
  text.getIsoStr(&untouched, 3);  // too small even for the count
  text.getIsoStr(nullptr, 516);
  EXPECT_EQ(7u, untouched.count);
}

TEST(CXStringRead, CharBufferGrowsAndFails) {
  CXString text("ab");
  EXPECT_EQ(nullptr, text.updateCharBuffer(0));  // no buffer yet
  const char* small = text.getCharBuf();
  text = "a";
  EXPECT_EQ(small, text.updateCharBuffer(0));
  EXPECT_STREQ("a", small);

  text = std::string(1000, 'x').c_str();
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, nullptr});
  const char* failed = text.getCharBuf();
  ommSetAllocator({nullptr, nullptr});
  EXPECT_EQ(nullptr, failed);
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(std::string(1000, 'x'), text.getCharBuf());
}

TEST(CXStringRead, PascalAndUTF8Outputs) {
  const CXString text(
      "\xC3\xA4"
      "bc");  // ä b c
  const struct {
    u32 size;
    const char* expected;  // length byte, then the bytes
  } cases[] = {{256,
                "\x04\xC3\xA4"
                "bc"},
               {5,
                "\x03\xC3\xA4"
                "b"},
               {4, "\x02\xC3\xA4"},
               {3, "\x00"},
               {1, "\x00"}};
  for (const auto& c : cases) {
    unsigned char pascal[300];
    std::memset(pascal, 0x55, sizeof pascal);
    text.getPStr(pascal, c.size);
    EXPECT_EQ(0, std::memcmp(c.expected, pascal, u32(c.expected[0]) + 1)) << c.size;
  }
  unsigned char full[300];
  CXString(std::string(400, 'z').c_str()).getPStr(full, sizeof full);
  EXPECT_EQ(255, full[0]);

  char buffer[8];
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(1, text.getAsUTF8(buffer, 0));
  EXPECT_EQ(0x55, buffer[0]);
  EXPECT_EQ(1, text.getAsUTF8(buffer, 4));
  EXPECT_EQ(0, std::memcmp("\xC3\xA4"
                           "b",
                           buffer, 4));

  unsigned char** handle = nullptr;
  ASSERT_EQ(1, text.getAsUTF8(&handle));
  EXPECT_EQ(5u, ommGetHdlSize(handle));
  EXPECT_EQ(1, ommGetHdlLock(handle));
  EXPECT_STREQ(
      "\xC3\xA4"
      "bc",
      reinterpret_cast<char*>(*handle));
  ommDisposeHdl(handle);
}

TEST(CXStringRead, Decomposed) {
  CXString out;
  ASSERT_EQ(1, CXString("\xC3\xA9t\xC3\xA9").getDecomposed(&out));
  EXPECT_EQ(u"e\u0301te\u0301", unitsOf(out));
  char nfd[16];
  CXString("\xC3\xA9").getChars(nfd, sizeof nfd, nullptr, 1);
  EXPECT_STREQ("e\xCC\x81", nfd);
  CXString self("\xC3\xA9");
  ASSERT_EQ(1, self.getDecomposed(&self));
  EXPECT_EQ(u"e\u0301", unitsOf(self));
}

// ---- Comparison

TEST(CXStringCompare, Modes) {
  const auto exact = kStringCompareExact;
  const auto fold = kStringCompareIgnoreCase;
  const struct {
    std::u16string_view a, b;
    tStringComparisonMode mode;
    int expected;
  } cases[] = {
      {u"Stra\u00DFe", u"STRASSE", fold, 0},
      {u"Stra\u00DFe", u"STRASSE", exact, 1},
      {u"abc", u"ABD", fold, -1},
      {u"a", u"b", exact, -1},
      {u"", u"a", exact, -1},
      {u"ab", u"a", exact, 1},
      {u"A", u"a", tStringComparisonMode(7), -1},  // other modes compare exactly
      {u"\uE000", u"\U0001F600", exact, 1},        // code units: E000 above the lead D83D
      {u"same", u"same", exact, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, textOf(c.a).compareTo(textOf(c.b), c.mode)) << int(c.mode);
  }
  EXPECT_TRUE(CXString("a") == CXString("a"));
  EXPECT_TRUE(CXString("a") != CXString("A"));
  EXPECT_TRUE(CXString("A") < CXString("a"));
  EXPECT_TRUE(CXString("x").equals(CXString("X"), fold));
}

TEST(CXStringCompare, StartsAndEndsWith) {
  const auto exact = kStringCompareExact;
  const auto fold = kStringCompareIgnoreCase;
  const CXString text("Catalog.xml");
  EXPECT_TRUE(text.startsWith(CXString("Cat"), exact));
  EXPECT_FALSE(text.startsWith(CXString("cat"), exact));
  EXPECT_TRUE(text.startsWith(CXString("cat"), fold));
  EXPECT_TRUE(text.startsWith(CXString("cat"), 5, fold));  // the position is not used
  EXPECT_FALSE(text.startsWith(CXString("Catalog.xml!"), exact));
  EXPECT_TRUE(text.startsWith(CXString(""), exact));
  EXPECT_TRUE(text.endsWith(CXString(".XML"), fold));
  EXPECT_FALSE(text.endsWith(CXString(".XML"), exact));
  EXPECT_FALSE(text.endsWith(CXString("xCatalog.xml"), fold));
  EXPECT_TRUE(text.endsWith(CXString(""), exact));
}

// ---- Searching and pieces

TEST(CXStringSearch, IndexOf) {
  const CXString banana("banana");
  EXPECT_EQ(1, banana.indexOf('a'));
  EXPECT_EQ(-1, banana.indexOf('z'));
  EXPECT_EQ(1, banana.lastIndexOf('a', 3));
  EXPECT_EQ(5, banana.lastIndexOf('a'));
  EXPECT_EQ(-1, banana.lastIndexOf('a', 1));
  EXPECT_EQ(5, banana.lastIndexOf('a', 100));
  EXPECT_EQ(2, banana.indexOf(CXString("nan")));
  EXPECT_EQ(4, banana.indexOf(CXString("na"), 3));
  EXPECT_EQ(-1, banana.indexOf(CXString("na"), 0xFFFFFFFFu));
  EXPECT_EQ(-1, banana.indexOf(CXString("")));
  EXPECT_EQ(4, banana.lastIndexOf(CXString("na")));
  EXPECT_EQ(2, banana.lastIndexOf(CXString("na"), 5));  // entirely before index 5
  EXPECT_EQ(3u, banana.countUChar('a'));
  EXPECT_EQ(1, CXString("x\xC3\xA9").indexOf('\xE9'));  // the byte read as Latin-1
}

TEST(CXStringSearch, Substring) {
  const CXString text("abcde");
  EXPECT_EQ(u"", unitsOf(text.substring(10, 3)));
  EXPECT_EQ(u"", unitsOf(text.substring(5, 1)));
  EXPECT_EQ(u"de", unitsOf(text.substring(3, 10)));
  EXPECT_EQ(u"bcd", unitsOf(text.substring(1, 3)));
  EXPECT_EQ(u"bcde", unitsOf(text.substring(1, 0xFFFFFFFFu)));
}

TEST(CXStringSearch, ReplaceAll) {
  const struct {
    const char *text, *from, *to, *expected;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  // never searched inside replaced text
      {"abcabc", "abc", "x", "xx"}, {"abc", "", "x", "abc"}, {"abc", "z", "x", "abc"}, {"a.b.c", ".", "", "abc"},
  };
  for (const auto& c : cases) {
    CXString text(c.text);
    text.replaceAllSubstrings(CXString(c.from), CXString(c.to));
    EXPECT_STREQ(c.expected, text.getCharBuf()) << c.text;
  }
}

std::vector<std::string> tokensOf(const char* text, const char* separators) {
  CStdVector<CXString> tokens;
  tokens.add(CXString("stale"));
  EXPECT_EQ(1, CXString(text).getTokens(CXString(separators), &tokens));
  std::vector<std::string> out;
  for (u32 i = 0; i < tokens.size(); ++i) {
    CXString token;
    tokens.get(i, &token);
    out.push_back(token.getCharBuf());
  }
  return out;
}

TEST(CXStringSearch, Tokens) {
  using ::testing::ElementsAre;
  EXPECT_THAT(tokensOf(",,a,,b,", ","), ElementsAre("a", "b"));
  EXPECT_THAT(tokensOf("key = value; other", " =;"), ElementsAre("key", "value", "other"));
  EXPECT_THAT(tokensOf("one", ","), ElementsAre("one"));
  EXPECT_THAT(tokensOf(",,,", ","), ElementsAre());
  EXPECT_THAT(tokensOf("a,b", ""), ElementsAre());
  EXPECT_THAT(tokensOf("", ","), ElementsAre());
}

TEST(CXStringSearch, IsNumber) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {{"0123456789", true}, {"", false},    {"-1", false},      {"+1", false}, {"1 2", false},
               {"1.5", false},       {"12a", false}, {"\xD9\xA1", false}};  // an Arabic-Indic digit is no ASCII digit
  for (const auto& c : cases) EXPECT_EQ(c.expected, CXString(c.text).isNumber()) << c.text;
}

TEST(CXStringCase, MappingAndTrim) {
  CXString text(
      "stra\xC3\x9F"
      "e");
  text.toUpper();
  EXPECT_EQ(u"STRASSE", unitsOf(text));
  text.toLower();
  EXPECT_EQ(u"strasse", unitsOf(text));
  CXString padded(" \t a b \r");
  padded.trim();
  EXPECT_EQ(u"a b", unitsOf(padded));
}

}  // namespace
