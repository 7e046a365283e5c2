// The text of plain text assets: the fixtures in every encoding against
// their UTF-8 sources, the units that cannot be decoded, limits, collapsed
// line breaks, 8-bit text and a stream too large for memory.

#include "CTextBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "CXString.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "TextAssets.h"
#include "TextFixtures.h"
#include "uerErrors.h"

namespace text_buffer_test {

using namespace text_fixtures;

// The text and encoding read from `bytes`, with the limit and the
// line-break option.
struct tRead {
  int result = -1;
  tTextEncoding encoding = 99;
  std::u16string text;
};

tRead readText(const std::string& bytes, u32 maxCount = 0, bool ignoreEmptyLines = false) {
  CTextAsset asset(bytes, "txt");
  CTextBuffer buffer;
  tRead read;
  read.result = buffer.initFromAsset(&asset, maxCount, ignoreEmptyLines);
  read.encoding = buffer.encoding();
  CXString text;
  EXPECT_EQ(1, buffer.getCXString(&text));
  read.text = unitsOf(text);
  return read;
}

TEST(TextBuffer, EveryEncodingGivesTheTextOfItsSource) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::vector<tTextFixture> fixtures = writeTextFixtures(folder.root());
  ASSERT_EQ(textFixtureCount(), fixtures.size());
  for (const tTextFixture& fixture : fixtures) {
    if (!fixture.recognised) continue;
    SCOPED_TRACE(fixture.name);
    CTestFileAsset asset(folder.root() + "/" + fixture.name);
    CTextBuffer buffer;
    ASSERT_EQ(1, buffer.initFromAsset(&asset, 0, false));
    const bool wellFormed = fixture.source == kUnicodeSource;
    const tTextEncoding read =
        fixture.encoding == kTextEncodingNone && wellFormed ? kTextEncodingUTF8 : fixture.encoding;
    EXPECT_EQ(read, buffer.encoding());
    CXString text;
    ASSERT_EQ(1, buffer.getCXString(&text));
    EXPECT_EQ(utf8Of(CXString(fixture.source)), utf8Of(text));
  }
}

TEST(TextBuffer, UndecodableWideUnitsBecomeReplacementCharacters) {
  struct tCase {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const tCase cases[] = {
      {"UTF-32 past U+10FFFF", std::string("\xFF\xFE\x00\x00" "A\0\0\0" "\0\0\x11\0" "B\0\0\0", 16), u"A\uFFFDB"},
      {"UTF-32 surrogate", std::string("\x00\x00\xFE\xFF" "\0\0\xD8\x00" "\0\0\0C", 12), u"\uFFFDC"},
      {"UTF-32 zero", std::string("\xFF\xFE\x00\x00" "\0\0\0\0", 8), u"\uFFFD"},
      {"UTF-32 pair", std::string("\x00\x00\xFE\xFF" "\0\x01\xF6\x00", 8), u"\U0001F600"},
      {"UTF-16 lone high", std::string("\xFE\xFF" "\xD8\x3D" "\0D", 6), u"\uFFFDD"},
      {"UTF-16 lone low", std::string("\xFF\xFE" "\x00\xDC" "E\0", 6), u"\uFFFDE"},
      {"UTF-16 high at the end", std::string("\xFF\xFE" "F\0" "\x3D\xD8", 6), u"F\uFFFD"},
      {"UTF-16 pair", std::string("\xFF\xFE" "\x3D\xD8\x00\xDE", 6), u"\U0001F600"},
      {"UTF-16 odd byte", std::string("\xFE\xFF" "\0G" "\0", 5), u"G"},
      {"UTF-16 line ends", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\n\0c\0", 14), u"a\rb\rc"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tRead read = readText(c.bytes);
    EXPECT_EQ(1, read.result);
    EXPECT_EQ(c.text, read.text);
  }
}

TEST(TextBuffer, BytesWithoutAMarkAreUTF8OnlyWhenWellFormed) {
  struct tCase {
    const char* name;
    std::string bytes;
    tTextEncoding encoding;
    std::u16string text;
  };
  const tCase cases[] = {
      {"ASCII", "plain", kTextEncodingUTF8, u"plain"},
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", kTextEncodingUTF8, u"café € \U0001F600"},
      {"Latin-1", "caf\xE9 cr\xE8me", kTextEncodingNone, u"café crème"},
      {"cp1252", "\x80 \x93q\x94 \x85", kTextEncodingNone, u"€ “q” …"},
      {"overlong", "a\xC0\xAF", kTextEncodingNone, u"aÀ¯"},
      {"encoded surrogate", "\xED\xA0\x80", kTextEncodingNone, u"í\u00A0€"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kTextEncodingNone, u"ô\u0090€€"},
      {"stray trail byte", "x\xA9y", kTextEncodingNone, u"x©y"},
      {"cut at the end", "ab\xE2\x82", kTextEncodingUTF8, u"ab"},
      {"zero byte", std::string("ab\0cd", 5), kTextEncodingUTF8, u"ab"},
      {"marked, well formed", "\xEF\xBB\xBF" "caf\xC3\xA9", kTextEncodingUTF8, u"café"},
      {"marked, malformed", "\xEF\xBB\xBF" "a\xC2\nb\xE9" "c\xF0\x9F\x98" "d", kTextEncodingUTF8,
       u"a\uFFFD\rb\uFFFDc\uFFFD\uFFFD\uFFFDd"},
      {"marked, a stray trail byte", "\xEF\xBB\xBF" "x\xA9y", kTextEncodingUTF8, u"x\uFFFDy"},
      {"marked, cut at the end", "\xEF\xBB\xBF" "ab\xE2\x82", kTextEncodingUTF8, u"ab"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tRead read = readText(c.bytes);
    EXPECT_EQ(1, read.result);
    EXPECT_EQ(c.encoding, read.encoding);
    EXPECT_EQ(c.text, read.text);
  }
}

TEST(TextBuffer, LimitsCountUnitsAfterTheMark) {
  struct tCase {
    const char* name;
    std::string bytes;
    u32 maxCount;
    std::u16string text;
  };
  const std::string utf16 = std::string("\xFE\xFF\0a\0b\0c", 8);
  const tCase cases[] = {
      {"a cut three-byte character", "ab\xE2\x82\xAC" "cd", 4, u"ab"},
      {"the whole character", "ab\xE2\x82\xAC" "cd", 5, u"ab€"},
      {"no limit", "ab\xE2\x82\xAC" "cd", 0, u"ab€cd"},
      {"UTF-8 mark", "\xEF\xBB\xBF" "abc", 2, u"ab"},
      {"UTF-16 units", utf16, 2, u"ab"},
      {"UTF-32 units", std::string("\xFF\xFE\0\0a\0\0\0b\0\0\0", 12), 1, u"a"},
      {"above the size", "abc", 100, u"abc"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, readText(c.bytes, c.maxCount).text);
  }
}

TEST(TextBuffer, IgnoredEmptyLinesKeepTheFirstBreakOfEachRun) {
  struct tCase {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const tCase cases[] = {
      {"bytes", "a\r\n\r\nb", u"a\rb"},
      {"line feeds", "a\n\n\nb\nc", u"a\rb\rc"},
      {"UTF-16", std::string("\xFF\xFE" "a\0\r\0\n\0\r\0\n\0b\0", 14), u"a\rb"},
      {"UTF-32", std::string("\x00\x00\xFE\xFF" "\0\0\0a\0\0\0\n\0\0\0\n\0\0\0b", 20), u"a\rb"},
      // An undecodable byte between breaks stays as U+FFFD, keeping the
      // breaks apart.
      {"marked UTF-8, malformed", "\xEF\xBB\xBF" "a\n\n\xC2\n\nb", u"a\r\uFFFD\rb"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, readText(c.bytes, 0, true).text);
  }
  EXPECT_EQ(u"a\r\rb", readText("a\r\n\r\nb", 0, false).text);
}

TEST(TextBuffer, ALongFileIsReadWhole) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += char('a' + i % 26);
  const tRead read = readText(bytes);
  EXPECT_EQ(100000u, read.text.size());
  EXPECT_EQ(char16_t(u'a' + 99999 % 26), read.text.back());
}

TEST(TextBuffer, MoreThanMemoryTakesFailsWithError1000) {
  CHugeTextAsset asset;
  CTextBuffer buffer;
  uerResetError();
  EXPECT_EQ(0, buffer.initFromAsset(&asset, 0, false));
  EXPECT_TRUE(buffer.outOfMemory());
  EXPECT_EQ(1000u, takeError());
  CXString text;
  EXPECT_EQ(1, buffer.getCXString(&text));
  EXPECT_TRUE(text.isEmpty());
  // A limit keeps the same stream within reach.
  EXPECT_EQ(1, buffer.initFromAsset(&asset, 3, false));
  EXPECT_FALSE(buffer.outOfMemory());
  EXPECT_EQ(1, buffer.getCXString(&text));
  EXPECT_EQ("aaa", utf8Of(text));
}

TEST(TextBuffer, AnAssetWithoutDataFails) {
  CTextBuffer buffer;
  EXPECT_EQ(0, buffer.initFromAsset(nullptr, 0, false));
  EXPECT_FALSE(buffer.outOfMemory());
}

}  // namespace text_buffer_test
