// The string index's keys, sort maps and words: the word-break table at
// the edges of its ranges, cutting texts into words, the word list, key
// bytes with and without a map, and loading maps from locale files (the
// test's own, with broken blocks, and the committed ones).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "CLocaleDescriptor.h"
#include "CXString.h"
#include "LocalesFolderTest.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "VelmoraNamespaces.h"
#include "indexes/StringIndexKeys.h"
#include "runtime/locLocaleFiles.h"

namespace {

typedef std::u16string tText;

const u16* units(const tText& text) { return reinterpret_cast<const u16*>(text.data()); }

// The keys of an index of that map.
class CKeys : public CStringIndexKeys {
 public:
  explicit CKeys(const tStringIndexSortMap* map = nullptr) { m_sortMap = map; }
  std::vector<unsigned char> key(const tText& text, u32 size = 512) const {
    std::vector<unsigned char> bytes(size);
    bytes.resize(mapIsoStrToKey(units(text), u32(text.size()), bytes.data(), size));
    return bytes;
  }
};

struct tBreakRange {
  u16 first;
  u16 last;
};

const tBreakRange kBreakRanges[] = {
    {0x0000, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00BF}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x01C0, 0x01C3}, {0x2000, 0x200B}, {0x2010, 0x2029}, {0x2030, 0x2046}, {0x207A, 0x207E},
    {0x208A, 0x208E}, {0x20A0, 0x20AC}, {0x2122, 0x2122}, {0x2190, 0x21EA}, {0x2200, 0x22F1}, {0x2300, 0x237A},
    {0x2400, 0x2424}, {0x2440, 0x244A}, {0x2600, 0x27BE}, {0x3000, 0x303F},
};

TEST(StringIndexWords, BreakRangesHoldAtBothEdges) {
  for (const tBreakRange& range : kBreakRanges) {
    EXPECT_EQ(1, CStringIndexKeys::isWordBreakChar(range.first)) << std::hex << range.first;
    EXPECT_EQ(1, CStringIndexKeys::isWordBreakChar(range.last)) << std::hex << range.last;
    EXPECT_EQ(0, CStringIndexKeys::isWordBreakChar(u16(range.first - 1))) << std::hex << range.first - 1;
    EXPECT_EQ(0, CStringIndexKeys::isWordBreakChar(u16(range.last + 1))) << std::hex << range.last + 1;
  }
  // Delete, the C1 controls, the no-break space and Latin-1 letters are
  // word characters; the en dash and the multiplication sign are not.
  for (u16 wordChar : {0x007F, 0x0085, 0x00A0, 0x00C0, 0x00E9, 0x00FF, 0x0030, 0x0041, 0x007A, 0xFFFF}) {
    EXPECT_EQ(0, CStringIndexKeys::isWordBreakChar(wordChar)) << std::hex << wordChar;
  }
  EXPECT_EQ(1, CStringIndexKeys::isWordBreakChar(0x2013));
  EXPECT_EQ(1, CStringIndexKeys::isWordBreakChar(0x00D7));
}

// Every code unit, the Latin-1 ones answered without the table included.
TEST(StringIndexWords, EveryUnitIsABreakExactlyWhenARangeHoldsIt) {
  for (u32 c = 0; c <= 0xFFFF; ++c) {
    const bool inRange = std::any_of(std::begin(kBreakRanges), std::end(kBreakRanges),
                                     [&](const tBreakRange& range) { return c >= range.first && c <= range.last; });
    ASSERT_EQ(inRange ? 1 : 0, CStringIndexKeys::isWordBreakChar(u16(c))) << std::hex << c;
  }
}

std::vector<tText> wordsOf(const tText& text) {
  std::vector<tText> words;
  u32 position = 0, start = 0, length = 0;
  while (CStringIndexKeys::getNextWord(units(text), u32(text.size()), &position, &start, &length)) {
    EXPECT_EQ(start + length, position);
    words.push_back(text.substr(start, length));
  }
  EXPECT_EQ(text.size(), position);
  return words;
}

TEST(StringIndexWords, BreakCharactersAreWordsOfTheirOwn) {
  const struct {
    tText text;
    std::vector<tText> words;
  } cases[] = {
      {u"ab, cd", {u"ab", u",", u" ", u"cd"}},
      {u"", {}},
      {u"word", {u"word"}},
      {u"  x", {u" ", u" ", u"x"}},
      {u"caf\u00E9\u00A0bar\u2013x", {u"caf\u00E9\u00A0bar", u"\u2013", u"x"}},
      {u"1\u00D72=2", {u"1", u"\u00D7", u"2", u"=", u"2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.words, wordsOf(c.text));
}

TEST(StringIndexWords, WordListKeepsEachWordOnce) {
  const tText text = u"ab a abc ab b a";
  CStringIndexKeys::CWordList list(u32(text.size()));
  const struct {
    u32 start, length;
    int isNew;
  } adds[] = {{0, 2, 1}, {3, 1, 1}, {5, 3, 1}, {9, 2, 0}, {12, 1, 1}, {14, 1, 0}, {5, 2, 0}, {0, 0, 1}, {2, 0, 0}};
  for (const auto& add : adds) {
    int isNew = -1;
    ASSERT_EQ(1, list.addWord(units(text) + add.start, add.length, &isNew));
    EXPECT_EQ(add.isNew, isNew) << add.start << "+" << add.length;
  }
  EXPECT_EQ(5u, list.size());  // ab, a, abc, b and the empty word
}

// Past the room the list keeps in itself, in texts of several sizes (the
// largest past the table's first room, so that it grows while it holds
// words): each word is new exactly once, prefixes, words of one length and
// the empty word included.
TEST(StringIndexWords, WordListKeepsEachWordOnceBeyondItsOwnRoom) {
  for (const int distinct : {15, 16, 17, 40, 600, 5000}) {
    SCOPED_TRACE(distinct);
    std::vector<tText> words;
    for (int i = 0; i < distinct; ++i) {
      words.push_back(tText(size_t(1 + i % 5), char16_t(u'a' + i / 5 % 26)) + tText(size_t(i / 130), u'z'));
    }
    words.push_back(tText());
    std::vector<size_t> order;
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 0; i < words.size(); ++i) order.push_back((i * 7 + size_t(round)) % words.size());
    }
    CStringIndexKeys::CWordList list(u32(order.size()));
    std::set<tText> seen;
    for (const size_t i : order) {
      int isNew = -1;
      ASSERT_EQ(1, list.addWord(units(words[i]), u32(words[i].size()), &isNew));
      EXPECT_EQ(seen.insert(words[i]).second ? 1 : 0, isNew) << i;
    }
    EXPECT_EQ(seen.size(), size_t(list.size()));
  }
}

TEST(StringIndexKeyBytes, UnmappedKeysAreTheUnitsHighByteFirst) {
  const CKeys keys;
  EXPECT_EQ((std::vector<unsigned char>{0x00, 0x41, 0x20, 0x13, 0xFF, 0xFF}), keys.key(u"A\u2013\uFFFF"));
  EXPECT_EQ(512u, keys.key(tText(300, u'x')).size());
  EXPECT_EQ(4u, keys.key(u"abc", 5).size());  // whole units only
  EXPECT_TRUE(keys.key(u"").empty());

  const unsigned char bytes[] = {0x00, 0x61, 0x20, 0x13, 0x7F};
  CXString text;
  CStringIndexKeys::mapKeyToIsoStr(bytes, sizeof bytes, &text);
  ASSERT_EQ(2u, text.length());
  EXPECT_EQ(0x61, text.charAt(0));
  EXPECT_EQ(0x2013, text.charAt(1));
  CStringIndexKeys::mapKeyToIsoStr(bytes, 1, &text);
  EXPECT_TRUE(text.isEmpty());
}

// A locales folder of the test's own, whose files carry the sort-map
// blocks given in hex.
class StringIndexSortMaps : public LocalesFolderTest {
 protected:
  void writeLocale(const std::string& locale, unsigned languageID, const std::string& sortMapHex) const {
    std::ofstream(locales + "/" + locale + ".xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ns:record xmlns:ns=\"" << kVelmoraPackageNamespace
        << "\">\n\t<ns:string ns:key=\"Locl\">" << locale << "</ns:string>\n\t<ns:int32 ns:key=\"LnID\">" << languageID
        << "</ns:int32>\n\t<ns:binary ns:key=\"SMap\">" << sortMapHex << "</ns:binary>\n</ns:record>";
  }
};

const char kMagic[] = "736D617000000001";

TEST_F(StringIndexSortMaps, BrokenBlocksAreRefusedWithTheLocaleName) {
  const struct {
    const char* why;
    std::string hex;
  } cases[] = {
      {"15 bytes", std::string(kMagic) + "00000001" + "004100"},
      {"wrong magic", std::string("736D617100000001") + "00000001" + "00410061"},
      {"wrong version", std::string("736D617000000002") + "00000001" + "00410061"},
      {"count above the pairs", std::string(kMagic) + "00000002" + "00410061"},
      {"count below the pairs", std::string(kMagic) + "00000001" + "00410061" + "00500070"},
      {"equal starts", std::string(kMagic) + "00000002" + "00410061" + "00410070"},
      {"descending starts", std::string(kMagic) + "00000002" + "00500061" + "00410070"},
  };
  unsigned language = 7100;
  for (const auto& c : cases) {
    const std::string locale = "xx_" + std::to_string(language);
    writeLocale(locale, language, c.hex);
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    const tStringIndexSortMap* map = nullptr;
    EXPECT_EQ(0, initSortMap(language, &map)) << c.why;
    EXPECT_EQ(nullptr, map);
    EXPECT_EQ(locale, pendingErrorParam()) << c.why;
    EXPECT_EQ(2001u, takeError()) << c.why;
    ++language;
  }
}

TEST_F(StringIndexSortMaps, MapIsLoadedOnceAndMovesUnitsByTheirRange) {
  // Ranges from 0x0041 (to 0x1000), 0x0061 (to 0x1000 too: folded), 0x0100
  // (to 0x0000) and 0xFF00 (to 0xFFF0: wraps round).
  const unsigned language = 7001;
  writeLocale("yy_map", language, std::string(kMagic) + "00000004" + "00411000" + "00611000" + "01000000" + "FF00FFF0");
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  const tStringIndexSortMap* map = nullptr;
  ASSERT_EQ(1, initSortMap(language, &map));
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(4u, map->rangeCount);

  const struct {
    u16 unit, mapped;
  } cases[] = {{0x0040, 0x0040}, {0x0041, 0x1000}, {0x0042, 0x1001}, {0x0060, 0x101F},     {0x0061, 0x1000},
               {0x007A, 0x1019}, {0x00FF, 0x109E}, {0x0100, 0x0000}, {0xFEFF, 0xFE00 - 1}, {0xFF00, 0xFFF0},
               {0xFF10, 0x0000}, {0xFFFE, 0x00EE}, {0xFFFF, 0xFFFF}};
  for (const auto& c : cases) EXPECT_EQ(c.mapped, map->map(c.unit)) << std::hex << c.unit;

  // Later indexes of the language share the map, even when its file is gone.
  std::filesystem::remove(locales + "/yy_map.xml");
  const tStringIndexSortMap* again = nullptr;
  ASSERT_EQ(1, initSortMap(language, &again));
  EXPECT_EQ(map, again);
}

TEST(StringIndexInstalledSortMaps, CapitalsAndSmallLettersGiveTheSameKey) {
  locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  const tStringIndexSortMap* map = nullptr;
  const int loaded = initSortMap(1, &map);
  CLocaleDescriptor::exitModule();
  locUseFolder(nullptr);
  ASSERT_EQ(1, loaded);

  const CKeys keys(map);
  EXPECT_EQ(keys.key(u"CAF\u00C9 Zebra"), keys.key(u"caf\u00E9 zEBRA"));
  EXPECT_LT(keys.key(u"apple"), keys.key(u"Banana"));  // capitals no longer sort first
  EXPECT_LT(keys.key(u"Zebra"), keys.key(u"\uFFFF"));
}

}  // namespace
