// The page readers over pages the tests write into memory streams: loading,
// positions, searches (one table for both readers), white-space collapsing
// copies, clean-up in place, the character-set table typed from its
// published list, and the byte-to-UTF-16 conversion.

#include "FileReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "TestStreams.h"

namespace {

std::u16string utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A page of `text` in the reader's units: bytes as written, UTF-16 in the
// machine's order after a byte-order mark.
template <typename Reader>
std::string pageBytes(const std::string& text);
template <>
std::string pageBytes<CFileReader>(const std::string& text) {
  return text;
}
template <>
std::string pageBytes<CUnicodeFileReader>(const std::string& text) {
  const std::u16string units = u"\uFEFF" + utf16(text);
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

template <typename Reader>
using tUnitOf = std::conditional_t<std::is_same_v<Reader, CFileReader>, u8, u16>;

template <typename Unit>
std::basic_string<Unit> unitsOf(const std::string& ascii) {
  return std::basic_string<Unit>(ascii.begin(), ascii.end());
}

// A reader over a page of `text`, with the offset of the text's first
// character (1 after the UTF-16 byte-order mark).
template <typename Reader>
struct tLoaded {
  explicit tLoaded(const std::string& text) {
    stream.bytes = pageBytes<Reader>(text);
    loaded = reader.initialize(nullptr, &stream);
    start = std::is_same_v<Reader, CUnicodeFileReader> ? 1 : 0;
  }
  MemoryStream stream;
  Reader reader;
  int loaded = 0;
  u32 start = 0;
};

template <typename Reader>
class PageReaders : public ::testing::Test {};
using ReaderTypes = ::testing::Types<CFileReader, CUnicodeFileReader>;
TYPED_TEST_SUITE(PageReaders, ReaderTypes);

// A stream that claims more bytes than any page the readers hold.
class HugeStream : public MemoryStream {
 public:
  int32 getSize(u64* size) override {
    *size = 0x3FFFFFFF;
    return 0;
  }
};

TYPED_TEST(PageReaders, LoadingTakesTheWholeStreamOrNothing) {
  MemoryStream empty;
  HugeStream huge;
  huge.bytes = "abcd";
  MemoryStream failing;
  failing.bytes = pageBytes<TypeParam>("<html>");
  failing.failAt = 6;
  for (IDataStream* stream :
       {static_cast<IDataStream*>(&empty), static_cast<IDataStream*>(&huge), static_cast<IDataStream*>(&failing)}) {
    TypeParam reader;
    EXPECT_EQ(0, reader.initialize(nullptr, stream));
    u32 size = 0, position = 0;
    EXPECT_EQ(0, reader.getSize(&size));
    EXPECT_EQ(0, reader.getPos(&position));
    EXPECT_EQ(0, reader.setPos(0));
  }
  tLoaded<TypeParam> page("<p>x</p>");
  ASSERT_EQ(1, page.loaded);
  u32 size = 0, position = 9;
  EXPECT_EQ(1, page.reader.getSize(&size));
  EXPECT_EQ(page.start + 8, size);
  EXPECT_EQ(1, page.reader.getPos(&position));
  EXPECT_EQ(0u, position);
}

TYPED_TEST(PageReaders, PositionsAndReadsStayInsideTheText) {
  tLoaded<TypeParam> page("abc;def");
  ASSERT_EQ(1, page.loaded);
  auto& reader = page.reader;
  const u32 size = page.start + 7;
  u32 position = 0;
  EXPECT_EQ(0, reader.setPos(size));
  EXPECT_EQ(1, reader.setPos(size - 1));
  EXPECT_EQ(0, reader.movePos(1));
  EXPECT_EQ(1, reader.getPos(&position));
  EXPECT_EQ(size - 1, position);
  EXPECT_EQ(0, reader.movePos(-int64(size)));

  using Unit = tUnitOf<TypeParam>;
  auto chars = unitsOf<Unit>("..........");
  EXPECT_EQ(0, reader.getCharsFromPos(chars.data(), page.start + 5, 3));
  EXPECT_EQ(1, reader.getCharsFromPos(chars.data(), page.start + 4, 3));
  EXPECT_EQ(unitsOf<Unit>("def"), chars.substr(0, 3));

  u32 count = 0;
  EXPECT_EQ(1, reader.getCharsFromPosUntilChar(chars.data(), page.start, 5, ';', &count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(unitsOf<Unit>("abc"), chars.substr(0, 3));
  EXPECT_EQ(1, reader.getPos(&position));
  EXPECT_EQ(page.start + 4, position);
  EXPECT_EQ(0, reader.getCharsFromPosUntilChar(chars.data(), page.start + 4, 4, ';', &count))
      << "fewer than max characters remain";
}

TYPED_TEST(PageReaders, SearchesTakeTheTextsCapitalsAsSmallLetters) {
  using Unit = tUnitOf<TypeParam>;
  const std::string text = "<meta CharSet=utf-8><b>x</b>";
  const struct {
    const char* pattern;
    u32 from, to;  // in the text, before the reader's offset
    bool backward;
    int result, found;
    u32 position;
  } cases[] = {
      {"charset", 0, 27, false, 1, 1, 13}, {"CharSet", 0, 27, false, 1, 0, 0},  // capitals in a pattern never match
      {"<b>", 0, 22, false, 1, 0, 0},                                           // would take the character at `to`
      {"<b>", 0, 23, false, 1, 1, 23},     {"charset", 8, 12, false, 1, 0, 8},  // longer than the area
      {"b", 5, 5, false, 0, 0, 0},                                              // from not below to
      {"b", 0, 28, false, 0, 0, 0},                                             // to not below the size
      {"", 0, 27, false, 0, 0, 0},                                              // empty pattern
      {"b>", 0, 27, true, 1, 1, 21},                                            // the last "b>" before `to`, at its "b"
      {"<meta", 0, 27, true, 1, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
    tLoaded<TypeParam> page(text);
    ASSERT_EQ(1, page.loaded);
    const std::basic_string<Unit> pattern = unitsOf<Unit>(c.pattern);
    int found = -1;
    u32 position = 77;
    const u32 from = c.from + page.start, to = c.to + page.start;
    const int result =
        c.backward
            ? page.reader.findStringBackwardInArea(pattern.data(), u32(pattern.size()), from, to, &found, &position)
            : page.reader.findStringInArea(pattern.data(), u32(pattern.size()), from, to, &found, &position);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.found, found);
    if (c.result) {
      EXPECT_EQ(c.position + page.start, position);
    }
  }
}

TYPED_TEST(PageReaders, CopiesCollapseWhiteSpace) {
  using Unit = tUnitOf<TypeParam>;
  const struct {
    const char* text;
    const char* copy;
  } cases[] = {
      {"  \t\r\n Hello \n\n  world  ", "Hello world "},
      {"one", "one "},
      {"a>b", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    tLoaded<TypeParam> page(c.text);
    ASSERT_EQ(1, page.loaded);
    std::basic_string<Unit> out(64, Unit('#'));
    u32 count = 99;
    ASSERT_EQ(1, page.reader.writeContentFromPos(out.data(), page.start, &count)) << c.text;
    EXPECT_EQ(unitsOf<Unit>(c.copy), out.substr(0, count)) << c.text;
  }
}

TYPED_TEST(PageReaders, CleanUpReplacesExactlyAndErasesWholeTags) {
  using Unit = tUnitOf<TypeParam>;
  tLoaded<TypeParam> page("a&nbsp;b&NBSP;c<FONT color=\"red\">d</font>e");
  ASSERT_EQ(1, page.loaded);
  auto& reader = page.reader;
  const auto nbsp = unitsOf<Unit>("&nbsp;");
  ASSERT_EQ(1, reader.findAllAndReplaceWithChar(nbsp.data(), u32(nbsp.size()), Unit(' ')));
  u32 size = 0;
  const auto open = unitsOf<Unit>("<font"), close = unitsOf<Unit>("</font>");
  ASSERT_EQ(1, reader.eraseHTMLTag(open.data(), u32(open.size()), &size));
  ASSERT_EQ(1, reader.eraseHTMLTag(close.data(), u32(close.size()), &size));
  u32 position = 9;
  EXPECT_EQ(1, reader.getPos(&position));
  EXPECT_EQ(0u, position);
  std::basic_string<Unit> all(size, Unit(0));
  ASSERT_EQ(1, reader.getCharsFromPos(all.data(), 0, size));
  EXPECT_EQ(unitsOf<Unit>("a      b&NBSP;cde"), all.substr(page.start));
}

// ---- The byte reader's character sets

// The charset names and their code pages as published, one "name number"
// pair per comma.
constexpr const char* kPublishedCharsets =
    "big5 950, cp866 866, cp875 875, johab 1361, x-ia5 20105, utf-7 65000, utf-8 65001, ibm037 31, ibm437 437, "
    "ibm500 500, ibm737 737, ibm775 775, ibm850 850, ibm852 852, ibm855 855, ibm857 857, ibm860 860, ibm861 861, "
    "ibm863 863, ibm864 864, ibm865 865, ibm869 869, ibm870 870, gb2312 936, utf-16 1200, utf-32 12000, "
    "ibm273 20273, ibm277 20277, ibm278 20278, ibm280 20280, ibm284 20284, ibm285 20285, ibm290 20290, "
    "ibm297 20297, ibm420 20420, ibm423 20423, ibm424 20424, koi8-r 20866, ibm871 20871, ibm880 20880, "
    "ibm905 20905, cp1025 21025, koi8-u 21866, euc-jp 51932, euc-cn 51936, euc-kr 51949, dos-720 720, "
    "dos-862 862, ibm1026 1026, gb18030 54936, asmo-708 708, ibm00858 858, ibm01047 1047, ibm01140 1140, "
    "ibm01141 1141, ibm01142 1142, ibm01143 1143, ibm01144 1144, ibm01145 1145, ibm01146 1146, ibm01147 1147, "
    "ibm01148 1148, ibm01149 1149, x-mac-ce 10029, utf-32be 12001, us-ascii 20127, ibm-thai 20838, "
    "ibm00924 20924, x-europa 29001, shift_jis 932, macintosh 10000, x-cp20001 20001, x-cp20003 20003, "
    "x-cp20004 20004, x-cp20005 20005, x-cp20261 20261, x-cp20269 20269, x-cp20936 20936, x-cp20949 20949, "
    "x-cp50227 50227, x-mac-thai 10021, iso-8859-1 28591, iso-8859-2 28592, iso-8859-3 28593, iso-8859-4 28594, "
    "iso-8859-5 28595, iso-8859-6 28596, iso-8859-7 28597, iso-8859-8 28598, iso-8859-9 28599, "
    "hz-gb-2312 52936, x-iscii-de 57002, x-iscii-be 57003, x-iscii-ta 57004, x-iscii-te 57005, "
    "x-iscii-as 57006, x-iscii-or 57007, x-iscii-ka 57008, x-iscii-ma 57009, x-iscii-gu 57010, "
    "x-iscii-pa 57011, windows-874 874, unicodefffe 1201, x-mac-greek 10006, iso-8859-13 28603, "
    "iso-8859-15 28605, iso-2022-jp 50220, csiso2022jp 50221, iso-2022-kr 50225, windows-1250 1250, "
    "windows-1251 1251, windows-1252 1252, windows-1253 1253, windows-1254 1254, windows-1255 1255, "
    "windows-1256 1256, windows-1257 1257, windows-1258 1258, x-mac-korean 10003, x-mac-arabic 10004, "
    "x-mac-hebrew 10005, x-ia5-german 20106, iso-8859-8-i 38598, x-mac-turkish 10081, x-chinese_cns 20000, "
    "x-ia5-swedish 20107, ks_c_5601-1987 949, x-mac-japanese 10001, x-mac-cyrillic 10007, "
    "x-mac-romanian 10010, x-mac-croatian 10082, x-chinese_eten 20002, x-mac-ukrainian 10017, "
    "x-mac-icelandic 10079, x-mac-norwegian 20108, x-mac-chinesetrad 10002, x-mac-chinesesimp 10008, "
    "x-ebcdic-koreanextended 20833";

u32 charsetOf(CFileReader& reader) {
  u32 codePage = 0;
  reader.getCharset(&codePage);
  return codePage;
}

TEST(PageCharsets, EveryPublishedNameGivesItsCodePage) {
  std::istringstream rows(kPublishedCharsets);
  std::string row;
  int count = 0;
  while (std::getline(rows, row, ',')) {
    std::istringstream fields(row);
    std::string name;
    u32 codePage = 0;
    fields >> name >> codePage;
    tLoaded<CFileReader> page("x");
    ASSERT_EQ(1, page.reader.setCharset(name.c_str(), u32(name.size()))) << name;
    EXPECT_EQ(codePage, charsetOf(page.reader)) << name;
    ++count;
  }
  EXPECT_EQ(138, count);
}

TEST(PageCharsets, NamesAndNumbersSetTheCodePageOrChangeNothing) {
  const struct {
    const char* name;  // null: by `number`
    u32 number;
    int result;
    u32 codePage;
  } cases[] = {
      {"ISO-8859-1", 0, 1, 28591},
      {"utf-8", 0, 1, 65001},
      {"big5", 0, 1, 950},
      {"x-user-defined", 0, 1, 28591},
      {"x-ebcdic-koreanextendedX", 0, 0, 1252},  // 24 characters
      {"klingon", 0, 0, 1252},
      {nullptr, 0, 0, 1252},
      {nullptr, 65002, 0, 1252},
      {nullptr, 1252, 1, 1252},
      {nullptr, 437, 1, 437},
      {nullptr, 1200, 1, 28591},  // no conversion of its own: as Latin-1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : std::to_string(c.number));
    tLoaded<CFileReader> page("x");
    ASSERT_EQ(1, page.reader.setCharset(1252));
    EXPECT_EQ(c.result,
              c.name ? page.reader.setCharset(c.name, u32(std::strlen(c.name))) : page.reader.setCharset(c.number));
    EXPECT_EQ(c.codePage, charsetOf(page.reader));
  }
}

TEST(PageCharsets, LatinOneBytesBecomeUnitsOfTheSameValue) {
  tLoaded<CFileReader> page("caf\xE9 \xFFmore<b>");
  ASSERT_EQ(1, page.loaded);
  std::u16string out(20, u'#');
  u32 converted = 0;
  ASSERT_EQ(1,
            page.reader.charsToUnicodeFromPos(nullptr, reinterpret_cast<u16*>(out.data()), 20, 0, '<', 0, &converted));
  EXPECT_EQ(10u, converted);
  EXPECT_EQ(u"caf\u00E9 \u00FFmore", out.substr(0, converted));
  EXPECT_EQ(u'\0', out[converted]);
  // 255 stands for no stop byte: "ÿ" stays in the run.
  ASSERT_EQ(
      1, page.reader.charsToUnicodeFromPos(nullptr, reinterpret_cast<u16*>(out.data()), 7, 0, 255, u'|', &converted));
  EXPECT_EQ(u"caf\u00E9 \u00FFm|", out.substr(0, converted + 1));
  // A page declared UTF-8 decodes its runs.
  tLoaded<CFileReader> utf8("caf\xC3\xA9!");
  ASSERT_EQ(1, utf8.reader.setCharset(65001));
  ASSERT_EQ(1,
            utf8.reader.charsToUnicodeFromPos(nullptr, reinterpret_cast<u16*>(out.data()), 6, 0, '!', 0, &converted));
  EXPECT_EQ(u"caf\u00E9", out.substr(0, converted));
}

}  // namespace
