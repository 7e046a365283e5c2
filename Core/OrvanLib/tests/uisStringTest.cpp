/*
 * Checks the counted-string routines on text stored as a 32-bit count followed by 16-bit units,
 * first in fixed structures and then in resizable memory handles. Small helpers turn literals into
 * such strings and back, so the expectations can be plain text. Size limits are in bytes and
 * include the four bytes of the count, so 516 leaves room for 256 units. Fixed strings cut what
 * does not fit, while the handle forms resize their block and return 0 when that fails.
 */
#include "uisString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestErrors.h"
#include "ommMemory.h"

namespace {

// The text must fit in the units of the structure, as nothing here checks its length. Units past
// the count stay uninitialised.
uisString255 counted(std::u16string_view units) {
  uisString255 s;
  s.count = u32(units.size());
  std::memcpy(s.units, units.data(), units.size() * 2);
  return s;
}

std::u16string unitsOf(const uisString255& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.units), s.count);
}

// A counted string longer than the structure holds, as handles keep them.
class LongCounted {
 public:
  // Two extra 16-bit elements in front make room for the 32-bit count, so 300 units take 302
  // elements.
  LongCounted(u32 count, char16_t unit) : storage_(2 + count) {
    u32* header = reinterpret_cast<u32*>(storage_.data());
    *header = count;
    for (u32 i = 0; i < count; ++i) storage_[2 + i] = unit;
  }
  // The cast shows a structure of another size than the storage, so users must go by the count and
  // never copy the whole structure. The pointer lives as long as this object.
  const uisString255* get() const { return reinterpret_cast<const uisString255*>(storage_.data()); }

 private:
  std::vector<u16> storage_;
};

// ---- Copying and editing

TEST(CountedString, CopyIsLimitedByTheByteSize) {
  const LongCounted source(300, u'q');
  // The unit limit is (size - 4) / 2 rounded down: 100 gives 48, and the odd byte of 101 adds
  // nothing. At 516 the 300 source units are cut to 256.
  const struct { u32 size, expected; } cases[] = {{516, 256}, {100, 48}, {101, 48}, {6, 1}, {4, 0}};
  for (const auto& c : cases) {
    uisString255 destination;
    uisCopy(source.get(), &destination, c.size);
    EXPECT_EQ(c.expected, destination.count) << c.size;
  }
  // Three bytes cannot hold even the count, so the destination must stay as it was rather than
  // become empty.
  uisString255 untouched = counted(u"keep");
  uisCopy(source.get(), &untouched, 3);
  EXPECT_EQ(u"keep", unitsOf(untouched));
}

TEST(CountedString, PartsAndDeletion) {
  const std::u16string_view text = u"abcdef";
  const struct {
    u32 start, count;
    // Starts are zero-based. A count running past the end is cut, and a start at or past the end
    // gives an empty string.
    std::u16string_view expected;
  } parts[] = {{1, 3, u"bcd"}, {4, 10, u"ef"}, {6, 1, u""}, {9, 1, u""}, {0, 0, u""}};
  for (const auto& c : parts) {
    uisString255 out;
    uisCopyPart(reinterpret_cast<const u16*>(text.data()), u32(text.size()), c.start, c.count, &out, sizeof out);
    EXPECT_EQ(c.expected, unitsOf(out)) << c.start << "," << c.count;
  }
  const struct {
    u32 start, count;
    std::u16string_view expected;
  } deletions[] = {{1, 2, u"adef"}, {4, 10, u"abcd"}, {6, 1, u"abcdef"}, {0, 6, u""}};
  // Deletion clips in the same way: from 4, a count of 10 removes just "ef", and a start at the
  // length removes nothing.
  for (const auto& c : deletions) {
    uisString255 s = counted(text);
    uisDelete(&s, c.start, c.count);
    EXPECT_EQ(c.expected, unitsOf(s)) << c.start << "," << c.count;
  }
}

TEST(CountedString, AppendInsertConcat) {
  const uisString255 xy = counted(u"xy");
  // A position past the end appends. With 12 bytes four units fit, so inserting at 1 pushes out
  // the "c"; with 8 bytes two fit, leaving "ax". In the {3, 8} case the position lies beyond the
  // two units that fit, and the string keeps its three units.
  const struct {
    u32 position, size;
    std::u16string_view expected;
  } inserts[] = {{0, 516, u"xyabc"}, {2, 516, u"abxyc"}, {3, 516, u"abcxy"}, {99, 516, u"abcxy"},
                 {1, 12, u"axyb"},   {1, 8, u"ax"},      {3, 8, u"abc"},     {0, 6, u"x"}};
  for (const auto& c : inserts) {
    uisString255 s = counted(u"abc");
    uisInsert(&xy, &s, c.position, c.size);
    EXPECT_EQ(c.expected, unitsOf(s)) << c.position << "/" << c.size;
  }
  // Source and destination are the same string, so the source units must survive the shifting: "a"
  // + "ab" + "b" gives "aabb".
  uisString255 self = counted(u"ab");
  uisInsert(&self, &self, 1, sizeof self);
  EXPECT_EQ(u"aabb", unitsOf(self));
  // 16 bytes hold six units, so two of the four source units are appended.
  uisAppend(&self, &self, 16);
  EXPECT_EQ(u"aabbaa", unitsOf(self));
  uisAppend(&self, &self, 20);
  EXPECT_EQ(u"aabbaaaa", unitsOf(self));
  uisAppend(&xy, &self, 20);  // 8 units fit
  EXPECT_EQ(u"aabbaaaa", unitsOf(self));

  uisString255 joined = counted(u"1");
  const uisString255 two = counted(u"2"), three = counted(u"34");
  // The destination is also the first source, so its text must be read before it is overwritten.
  // The typed null pointer ends the argument list.
  uisConcat(&joined, sizeof joined, &joined, &two, &three, static_cast<uisString255*>(nullptr));
  EXPECT_EQ(u"1234", unitsOf(joined));
  uisConcat(&joined, 8, &two, &three, static_cast<uisString255*>(nullptr));
  EXPECT_EQ(u"23", unitsOf(joined));
}

// ---- Comparison, search and case

TEST(CountedString, Compare) {
  // Results are exactly -1, 0 or 1. Units compare as unsigned numbers, which puts U+8000 above
  // U+7FFF, and a string that is a prefix of the other is the smaller one.
  const struct {
    std::u16string_view a, b;
    int expected, expectedUpper;
  } cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"b", u"abc", 1, 1},
      {u"\u8000", u"\u7FFF", 1, 1},
      {u"strasse", u"STRASSE", 1, 0},
      {u"stra\u00DFe", u"STRASSE", 1, 1},  // ß has no upper-case pair
      {u"", u"", 0, 0},
  };
  for (const auto& c : cases) {
    const uisString255 a = counted(c.a), b = counted(c.b);
    EXPECT_EQ(c.expected, uisCompare(&a, &b));
    EXPECT_EQ(c.expectedUpper, uisCompareUpper(&a, &b));
  }
}

TEST(CountedString, Positions) {
  const uisString255 text = counted(u"abcabc");
  const u16* bc = reinterpret_cast<const u16*>(u"bc");
  // The last argument is the index where the search starts, and the result counts from the
  // beginning of the text, not from that index.
  EXPECT_EQ(1, uisPos(bc, 2, text.units, text.count, 0));
  EXPECT_EQ(4, uisPos(bc, 2, text.units, text.count, 2));
  EXPECT_EQ(-1, uisPos(bc, 2, text.units, text.count, 5));
  EXPECT_EQ(-1, uisPos(bc, 2, text.units, 1, 0));
  EXPECT_EQ(4, uisPosRev(bc, 2, 99, &text));
  EXPECT_EQ(1, uisPosRev(bc, 2, 4, &text));  // not after position 3
  // A match must start below the limit, so the one at 1 is no longer found with a limit of 1.
  EXPECT_EQ(-1, uisPosRev(bc, 2, 1, &text));
  EXPECT_EQ(-1, uisPosRev(bc, 2, 0, &text));
}

// Fits the routines that take a counted source, the byte size and the destination, in that order.
std::u16string mapped(void (*map)(const uisString255*, u32, uisString255*), std::u16string_view text) {
  const uisString255 source = counted(text);
  uisString255 out;
  map(&source, sizeof out, &out);
  return unitsOf(out);
}

std::u16string stripped(std::u16string_view text) {
  uisString255 out;
  uisStripUpper(reinterpret_cast<const u16*>(text.data()), u32(text.size()), sizeof out, &out);
  return unitsOf(out);
}

TEST(CountedStringTables, UpperCaseRows) {
  const struct {
    char16_t from, to;
  } rows[] = {
      {u'a', u'A'},     {u'z', u'Z'},     {0x00E4, 0x00C4}, {0x00FF, 0x0178}, {0x017F, 0x0053},
      {0x0258, 0x018E}, {0x1F80, 0x1F88}, {0x1FB3, 0x1FBC}, {0x2170, 0x2160}, {0x24D0, 0x24B6},
      {0xFF41, 0xFF21}, {0x00DF, 0x00DF}, {0x0131, 0x0131}, {0x00B5, 0x00B5}, {0x03C2, 0x03C2},
      {u'A', u'A'},     {0x0430, 0x0410}, {0x03B1, 0x0391}, {0x0561, 0x0531},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(std::u16string(1, row.to), mapped(uisUpper, std::u16string(1, row.from))) << std::hex << int(row.from);
  }
  // Both "s" and U+017F have "S" as their capital. The way back gives "s", which comes first
  // because the table is sorted by the small unit.
  EXPECT_EQ(u"a\u00FFs", mapped(uisLower, u"A\u0178S"));  // the first pair in table order
  EXPECT_EQ(u"1\u00DF", mapped(uisLower, u"1\u00DF"));
}

TEST(CountedStringTables, StripUpperRows) {
  // Each case yields as many units as it takes, so the ligature U+FB04 becomes a single F. Units
  // without a pair, such as U+00DF, come back unchanged.
  const struct {
    std::u16string_view text, expected;
  } cases[] = {
      {u"\u00C4rger", u"ARGER"},
      {u"\u00C5se", u"\u00C5SE"},
      {u"\u0141\u00F3d\u017A", u"LODZ"},
      {u"\u00E9\u00C9\u00E4", u"EEA"},
      {u"\u0451\u0401\u0439\u0419\u03AC", u"\u0415\u0415\u0418\u0418\u0391"},
      {u"\u00E5\u00E6\u00F8\u00F0\u0153", u"\u00C5\u00C6\u00D8\u00D0\u0152"},
      {u"\u00DF\u0131", u"\u00DF\u0131"},
      {u"\u0111\u0110\u0127\u0126", u"DDHH"},
      {u"\u0142\u0141\u0140\u013F\u019A", u"LLLLL"},
      {u"\u0167\u0166\u01AB\u01AE", u"TTTT"},
      {u"\u0180\u0197\u01E5\u01E4\u01FF\u01FE\u019B", u"BIGGOO\u039B"},
      {u"\u0133\u0132\u01C6\u01C4\u01F3\u01F1\u01C9\u01C7\u01CC\u01CA", u"IIDDDDLLNN"},
      {u"\uFB00\uFB04\uFB05\uFB06", u"FFSS"},
      {u"\uFB13\uFB16", u"\u0544\u054E"},
      {u"\u04D5\u04D4", u"\u00C6\u00C6"},
      {u"\u04D8\u04DB\u04E8\u04E9\u0258", u"\u018F\u018F\u019F\u0275\u018E"},
      {u"\u0149", u"'"},
      {u"\uFF41\uFF21", u"AA"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, stripped(c.text));
}

// ---- Bytes and swapping

TEST(CountedString, ByteForms) {
  uisString255 out;
  // The byte 0xE9 must widen as unsigned; sign extension would give U+FFE9.
  uisASCIICStrToIStr("abc\xE9", sizeof out, &out);
  EXPECT_EQ(u"abc\u00E9", unitsOf(out));
  uisASCIICStrToIStr("abcdef", 8, &out);
  EXPECT_EQ(u"ab", unitsOf(out));
  // The first byte is the length. The hex escape ends at "x", which is no hex digit, so the three
  // letters stay text.
  const unsigned char pascal[] = "\x03xyz";
  uisASCII2IStr(pascal, sizeof out, &out);
  EXPECT_EQ(u"xyz", unitsOf(out));

  const uisString255 wide = counted(u"a\u0142c");
  char text[8];
  uisIStrToASCIICStr(&wide, sizeof text, text);
  EXPECT_STREQ("aBc", text);  // the low byte of U+0142
  // The byte size includes the closing zero, so 2 leaves room for one character.
  uisIStrToASCIICStr(&wide, 2, text);
  EXPECT_STREQ("a", text);
}

TEST(CountedString, SwapAndSubstitute) {
  uisString255 s = counted(u"\u0102\u0304");
  // The flag tells which order the count is in on entry. With the wrong one, the loop would run
  // over 0x02000000 units instead of 2.
  uisSwapString(&s, 0);  // count used, then swapped
  EXPECT_EQ(0x02000000u, s.count);
  EXPECT_EQ(0x0201, s.units[0]);
  uisSwapString(&s, 1);  // count swapped, then used
  EXPECT_EQ(u"\u0102\u0304", unitsOf(s));

  uisString255 path = counted(u"a:b:c");
  uisSubstituteCharacters(&path, ':', '/');
  EXPECT_EQ(u"a/b/c", unitsOf(path));
}

TEST(CountedString, NextWord) {
  const auto words = [](std::u16string_view text, u32 size) {
    const uisString255 s = counted(text);
    std::vector<std::u16string> out;
    uisString255 word;
    // The index carries the position from call to call, so it must start at 0 and be left alone
    // between calls. A result of 0 ends the loop.
    for (u32 index = 0; uisGetNextWord(&s, &index, &word, size);) out.push_back(unitsOf(word));
    return out;
  };
  using Words = std::vector<std::u16string>;
  EXPECT_EQ((Words{u"ab", u",", u"cd"}), words(u"ab,cd", 516));
  // A tab and the signs @ # $ ' stay inside a word, whereas a blank, a comma and a parenthesis
  // each form a word of their own.
  EXPECT_EQ((Words{u"a\tb", u" ", u"x@#$'", u"(", u")"}), words(u"a\tb x@#$'()", 516));
  // Ten bytes hold three units, so a longer word arrives in pieces and nothing is lost.
  EXPECT_EQ((Words{u"abc", u"def", u"g"}), words(u"abcdefg", 10));
  EXPECT_EQ((Words{u"a", u"b"}), words(u"ab", 7));  // an odd size holds one unit
  EXPECT_EQ(Words{}, words(u"ab", 5));
}

// ---- Handle forms

class CountedHandle {
 public:
  explicit CountedHandle(u32 size = 0) { EXPECT_EQ(1, ommNewHdl(size, 0, &h_)); }
  ~CountedHandle() { ommDisposeHdl(h_); }
  unsigned char** get() const { return h_; }
  // Reads the block's address afresh on each call, because resizing the handle may move the block
  // and leave an older pointer stale.
  const uisString255* string() const { return reinterpret_cast<const uisString255*>(*h_); }
  std::u16string units() const {
    // The block must be exactly as large as its string, with no spare room. The count is read from
    // the block, so the handle must already hold a string.
    EXPECT_EQ(4 + 2 * string()->count, ommGetHdlSize(h_));
    return std::u16string(reinterpret_cast<const char16_t*>(*h_ + 4), string()->count);
  }

 private:
  unsigned char** h_ = nullptr;
};

TEST(CountedStringHandle, Editing) {
  CountedHandle h;
  const uisString255 abc = counted(u"abc"), xy = counted(u"xy");
  ASSERT_EQ(1, uisAppendPtrToHdl(&abc, h.get()));  // an empty handle reads as empty
  EXPECT_EQ(u"abc", h.units());
  ASSERT_EQ(1, uisInsertPtrIntoHdl(&xy, h.get(), 1));
  EXPECT_EQ(u"axybc", h.units());
  ASSERT_EQ(1, uisInsertPtrIntoHdl(&xy, h.get(), 99));
  EXPECT_EQ(u"axybcxy", h.units());
  ASSERT_EQ(1, uisDeleteFromHdl(h.get(), 1, 2));
  EXPECT_EQ(u"abcxy", h.units());
  ASSERT_EQ(1, uisDeleteFromHdl(h.get(), 3, 99));
  EXPECT_EQ(u"abc", h.units());
  // Deleting past the end still succeeds and changes nothing, which the next expectation confirms.
  ASSERT_EQ(1, uisDeleteFromHdl(h.get(), 7, 1));
  // Concatenation adds to what the handle holds, while the copying calls below replace it.
  ASSERT_EQ(1, uisConcatToHdl(h.get(), &xy, &abc, static_cast<uisString255*>(nullptr)));
  EXPECT_EQ(u"abcxyabc", h.units());
  ASSERT_EQ(1, uisCopyPartToHdl(&abc, 1, 99, h.get()));
  EXPECT_EQ(u"bc", h.units());
  ASSERT_EQ(1, uisCopyPtrToHdl(&xy, h.get()));
  EXPECT_EQ(u"xy", h.units());
  ASSERT_EQ(1, uisCopyPtrToHdl(h.string(), h.get()));
  EXPECT_EQ(u"xy", h.units());
}

TEST(CountedStringHandle, SourceInsideTheHandle) {
  CountedHandle h;
  const LongCounted many(200, u'm');
  ASSERT_EQ(1, uisCopyPtrToHdl(many.get(), h.get()));
  // The source lies in the very block that has to grow, so it must still be found if the block
  // moves. The length doubles each time: 200, 400, 800, 1600.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1, uisAppendPtrToHdl(h.string(), h.get()));  // grows past 256 units
  EXPECT_EQ(std::u16string(1600, u'm'), h.units());
  ASSERT_EQ(1, uisCopyPartToHdl(h.string(), 1000, 500, h.get()));
  EXPECT_EQ(std::u16string(500, u'm'), h.units());
}

TEST(CountedStringHandle, LockedHandleKeepsItsContents) {
  CountedHandle h;
  const uisString255 abc = counted(u"abc");
  ASSERT_EQ(1, uisCopyPtrToHdl(&abc, h.get()));
  // The lock keeps the block from moving, so growth may be refused.
  ommSetHdlLock(h.get(), 1);
  const LongCounted many(200, u'm');
  EXPECT_EQ(0, uisAppendPtrToHdl(many.get(), h.get()));
  EXPECT_EQ(1004u, takeError());
  // The first "abc" still goes in under the lock, the 200 units do not, and the list stops there,
  // so the last "abc" is missing.
  EXPECT_EQ(0, uisConcatToHdl(h.get(), &abc, many.get(), &abc, static_cast<uisString255*>(nullptr)));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(u"abcabc", h.units());  // appended up to the failure
  // Unlocked again before the destructor of h disposes of the handle.
  ommSetHdlLock(h.get(), 0);
}

}  // namespace
