// The pack layout, byte-order conversion, recognition and repair.

#include "upkPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CXString.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

using namespace std::string_literals;

constexpr u32 kKey = "Abcd"_4cc;

static_assert("reco"_4cc == 0x7265636Fu);
static_assert("fs  "_4cc == 0x66732020u);
static_assert(
    "\x01"
    "abc"_4cc == 0x01616263u);

std::u16string keyText(u32 key) {
  CXString text;
  upkKeyText(key, &text);
  return unitsOf(text);
}

// The bytes of a pack whose outermost list holds `levels` lists, each inside
// the one before; the innermost is empty.
std::string nestedLists(u32 levels) {
  std::string bytes = wordBytes({kList});
  for (u32 level = 0; level < levels; ++level) bytes += wordBytes({1, 12 * (levels - level - 1) + 4, kList});
  return bytes + wordBytes({0});
}

TEST(PackLayout, KeyTextNamesEveryByte) {
  EXPECT_EQ(u"'Name'", keyText("Name"_4cc));
  EXPECT_EQ(u"'\\x01abc'", keyText(0x01616263));
  EXPECT_EQ(u"'\\x1fA\\x00\u00e9'", keyText(0x1F4100E9));
}

TEST(PackLayout, EmptyPacksAndTheirExternalForm) {
  Pack record = Pack::record(), list = Pack::list();
  EXPECT_EQ(wordBytes({kReco, 0}), record.bytes());
  EXPECT_EQ(wordBytes({kList, 0}), list.bytes());
  ASSERT_EQ(1, upkSwap(record.get(), 0));
  EXPECT_EQ(std::string("\x72\x65\x63\x6F\0\0\0\0", 8), record.bytes());
}

TEST(PackLayout, ItemsArePaddedToFourBytes) {
  Pack record = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(record.get(), kKey, 1));
  EXPECT_EQ(wordBytes({kReco, 1, 4, kKey, kLong, 1}), record.bytes());

  Pack text = Pack::record();
  ASSERT_EQ(1, upkRecPutPtr(text.get(), kKey, "text"_4cc, "hello", 5));
  EXPECT_EQ(wordBytes({kReco, 1, 5, kKey, "text"_4cc}) + std::string("hello\0\0\0", 8), text.bytes());

  Pack list = Pack::list();
  ASSERT_EQ(1, upkListAppendPtr(list.get(), "Byte"_4cc, nullptr, 0));
  EXPECT_EQ(wordBytes({kList, 1, 0, "Byte"_4cc}), list.bytes());
}

// ---- Byte-order conversion

// An item type's data in host order and in the external form.
struct tTypeCase {
  u32 type;
  std::string host, external;
};

const tTypeCase kTypeCases[] = {
    {"UChr"_4cc, "\x41\x00\x34\x12"s, "\x00\x41\x12\x34"s},
    {"Shrt"_4cc, "\x01\x02"s, "\x02\x01"s},
    {"Long"_4cc, "\x01\x00\x00\x00\xFE\xFF\xFF\xFF"s, "\x00\x00\x00\x01\xFF\xFF\xFF\xFE"s},
    {"Fix "_4cc, "\x00\x80\x01\x00"s, "\x00\x01\x80\x00"s},
    {"Lo64"_4cc, "\x08\x07\x06\x05\x04\x03\x02\x01"s, "\x01\x02\x03\x04\x05\x06\x07\x08"s},
    {"Dble"_4cc, "\0\0\0\0\0\0\xF0\x3F"s, "\x3F\xF0\0\0\0\0\0\0"s},
    {"gUid"_4cc, "\x04\x03\x02\x01\x06\x05\x08\x07\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"s,
     "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"s},
    {"text"_4cc, "abc"s, "abc"s},
    {"Byte"_4cc, "\x01\x02"s, "\x01\x02"s},
    {"Bool"_4cc, "\x01"s, "\x01"s},
    {"Hndl"_4cc, "\x01\x02\x03"s, "\x01\x02\x03"s},
    {"alis"_4cc, "\x01\x02"s, "\x01\x02"s},
    {"fs  "_4cc, "\x01\x02"s, "\x01\x02"s},
    {"Shrt"_4cc, "\x03\x04\x05\x06"s, "\x04\x03\x06\x05"s},
    {"Long"_4cc, "\x01\x00\x00\x00"s, "\x00\x00\x00\x01"s},
};

// The external form of the record item under `key` holding the case's data.
std::string externalItem(u32 key, const tTypeCase& c) {
  const std::string padding((4 - c.external.size() % 4) % 4, '\0');
  return reversedWords(wordBytes({u32(c.host.size()), key, c.type})) + c.external + padding;
}

// Converts `pack` to the external form, which must be `external`, and back
// to its bytes as they were.
void expectRoundTripThrough(Pack& pack, const std::string& external) {
  const std::string original = pack.bytes();
  ASSERT_EQ(1, upkSwap(pack.get(), 0));
  EXPECT_EQ(external, pack.bytes());
  ASSERT_EQ(1, upkSwap(pack.get(), 1));
  EXPECT_EQ(original, pack.bytes());
}

TEST(PackByteOrder, EachTypeConvertsItsUnits) {
  for (const tTypeCase& c : kTypeCases) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.type), 4));
    Pack record = Pack::record();
    ASSERT_EQ(1, upkRecPutPtr(record.get(), kKey, c.type, c.host.data(), u32(c.host.size())));
    expectRoundTripThrough(record, reversedWords(wordBytes({kReco, 1})) + externalItem(kKey, c));
  }
}

// All the cases side by side in one record: neighbouring items whose units
// differ in width, padding between them, a GUID's mixed fields. Each item's
// data converts by its own type, however the conversion joins the stretches
// it reverses.
TEST(PackByteOrder, NeighbouringItemsOfOtherUnitsConvertEachByItsOwnType) {
  Pack record = Pack::record();
  std::string expected = reversedWords(wordBytes({kReco, u32(std::size(kTypeCases))}));
  u32 key = kKey;
  for (const tTypeCase& c : kTypeCases) {
    ASSERT_EQ(1, upkRecPutPtr(record.get(), key, c.type, c.host.data(), u32(c.host.size())));
    expected += externalItem(key++, c);
  }
  expectRoundTripThrough(record, expected);
}

TEST(PackByteOrder, NestedPacksRoundTripByteForByte) {
  // A list holding a record holding 'Abcd' = 1: every word is a number.
  const std::string host = wordBytes({kList, 1, 20, kReco, 1, 4, kKey, kLong, 1});
  Pack pack(host);
  ASSERT_EQ(1, upkSwap(pack.get(), 0));
  EXPECT_EQ(reversedWords(host), pack.bytes());
  ASSERT_EQ(1, upkSwap(pack.get(), 1));
  EXPECT_EQ(host, pack.bytes());

  // Deeper, with items of several kinds at each level.
  Pack inner = Pack::list(), middle = Pack::record(), outer = Pack::list();
  ASSERT_EQ(1, upkListAppendString(inner.get(), CXString("text")));
  ASSERT_EQ(1, upkListAppendPtr(inner.get(), "Shrt"_4cc, "\x01\x02\x03\x04", 4));
  ASSERT_EQ(1, upkRecPutPack(middle.get(), "in  "_4cc, inner.get()));
  ASSERT_EQ(1, upkRecPutDouble(middle.get(), "dble"_4cc, 2.5));
  ASSERT_EQ(1, upkRecPutPtr(middle.get(), "text"_4cc, "text"_4cc, "odd", 3));
  ASSERT_EQ(1, upkListAppendPack(outer.get(), middle.get()));
  ASSERT_EQ(1, upkListAppendPack(outer.get(), inner.get()));
  const std::string original = outer.bytes();
  ASSERT_EQ(1, upkSwap(outer.get(), 0));
  EXPECT_NE(original, outer.bytes());
  ASSERT_EQ(1, upkSwap(outer.get(), 1));
  EXPECT_EQ(original, outer.bytes());
}

TEST(PackByteOrder, UnconvertibleItemsFailAndChangeNothing) {
  const struct {
    const char* name;
    std::string bytes;
    unsigned error;
  } cases[] = {
      {"'PACK' item", wordBytes({kReco, 1, 4, kKey, "PACK"_4cc, 7}), 1003},
      {"unknown item type", wordBytes({kReco, 1, 4, kKey, "abcd"_4cc, 7}), 1003},
      {"unknown after a convertible item", wordBytes({kList, 2, 4, kLong, 1, 0, "zzzz"_4cc}), 1003},
      {"'PACK' two levels down", wordBytes({kList, 1, 36, kReco, 2, 4, kKey, kLong, 1, 4, kKey, "PACK"_4cc, 2}), 1003},
      {"unknown block type", wordBytes({"abcd"_4cc, 1}), 1003},
      {"odd 'UChr'", wordBytes({kReco, 1, 3, kKey, "UChr"_4cc, 0}), 0},
      {"'Long' of 6 bytes", wordBytes({kList, 1, 6, kLong, 1, 2}), 0},
      {"nested pack of 2 bytes", wordBytes({kList, 1, 2, kReco, 0}), 0},
      {"size runs past the end", wordBytes({kReco, 1, 0xFFFFFFFF, kKey, kLong, 1}), 1003},
      {"padded size wraps in 32 bits", wordBytes({kReco, 1, 0xFFFFFFFD, kKey, kLong, 1}), 1003},
      {"header cut off", wordBytes({kList, 1, 4}), 1003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int toHost : {0, 1}) {
      Pack pack(toHost ? reversedWords(c.bytes) : c.bytes);
      const std::string before = pack.bytes();
      EXPECT_EQ(0, upkSwap(pack.get(), toHost));
      EXPECT_EQ(c.error, takeError());
      EXPECT_EQ(before, pack.bytes());
    }
  }
  Pack tooShort(std::string("abc"));
  EXPECT_EQ(0, upkSwap(tooShort.get(), 0));
  EXPECT_EQ(1003u, takeError());
}

TEST(PackByteOrder, KeepsTheLockStateAndConvertsSingleItemBlocks) {
  Pack block(wordBytes({kLong, 5}));
  ommSetHdlLock(block.get(), 1);
  ASSERT_EQ(1, upkSwap(block.get(), 0));
  EXPECT_EQ(reversedWords(wordBytes({kLong, 5})), block.bytes());
  EXPECT_EQ(1, ommGetHdlLock(block.get()));
}

TEST(PackNesting, IsBoundedSoThatHostilePacksCannotExhaustTheStack) {
  Pack deepest(nestedLists(kupkMaxNesting));
  const std::string original = deepest.bytes();
  ASSERT_EQ(1, upkSwap(deepest.get(), 0));
  unsigned char otherOrder = 0;
  EXPECT_EQ(1, upkDetect(*deepest.get(), ommGetHdlSize(deepest.get()), &otherOrder));
  EXPECT_EQ(1, otherOrder);
  ASSERT_EQ(1, upkSwap(deepest.get(), 1));
  EXPECT_EQ(original, deepest.bytes());

  for (u32 levels : {kupkMaxNesting + 1, u32(200000)}) {
    SCOPED_TRACE(levels);
    Pack tooDeep(nestedLists(levels));
    EXPECT_EQ(0, upkSwap(tooDeep.get(), 0));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(0, upkDetect(*tooDeep.get(), ommGetHdlSize(tooDeep.get()), &otherOrder));
    unsigned char changed = 1;
    EXPECT_EQ(0, upkRepair(tooDeep.get(), &changed));
    EXPECT_EQ(1003u, takeError());
  }
}

// ---- Recognition

TEST(PackDetection, AcceptsAndRefuses) {
  const std::string emptyRecord = wordBytes({kReco, 0});
  const struct {
    const char* name;
    std::string bytes;
    int isPack;
    int otherOrder;
  } cases[] = {
      {"empty record", emptyRecord, 1, 0},
      {"empty record, reversed", reversedWords(emptyRecord), 1, 1},
      {"reversed record with 8 more bytes", reversedWords(emptyRecord + wordBytes({0, 0})), 0, 1},
      {"record with 8 more bytes", emptyRecord + wordBytes({0, 0}), 0, 0},
      {"count one too high", wordBytes({kReco, 2, 4, kKey, kLong, 1}), 0, 0},
      {"fewer than 4 bytes", "rec", 0, 0},
      {"no known type", wordBytes({"abcd"_4cc, 0}), 0, 0},
      {"'Long' block", wordBytes({kLong, 1}), 1, 0},
      {"'Long' block, reversed", reversedWords(wordBytes({kLong, 1})), 1, 1},
      {"'Long' block of 3 bytes", wordBytes({kLong}) + "abc", 0, 0},
      {"'Long' block of 3 bytes, reversed", reversedWords(wordBytes({kLong})) + "abc", 0, 1},
      {"'PACK' block", wordBytes({"PACK"_4cc}) + "abc", 1, 0},
      {"'PACK' block, reversed", reversedWords(wordBytes({"PACK"_4cc})) + "abc", 0, 1},
      {"record holding an odd 'UChr'", wordBytes({kReco, 1, 3, kKey, "UChr"_4cc, 0}), 0, 0},
      {"list with bytes behind its items", wordBytes({kList, 1, 0, kLong, 0xFFFF}), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.bytes;
    unsigned char otherOrder = 7;
    EXPECT_EQ(c.isPack, upkDetect(bytes.data(), u32(bytes.size()), &otherOrder));
    EXPECT_EQ(c.otherOrder, otherOrder);
    EXPECT_EQ(c.bytes, bytes);
    EXPECT_EQ(0u, takeError());
  }
}

TEST(PackDetection, RestoresTheErrorMode) {
  const std::string bytes = reversedWords(wordBytes({kReco, 1, 4, kKey, "PACK"_4cc, 0}));
  unsigned char otherOrder = 0;
  EXPECT_EQ(0, upkDetect(bytes.data(), u32(bytes.size()), &otherOrder));
  EXPECT_EQ(kuerModeRecord, uerGetMode());
}

// ---- Repair

TEST(PackRepair, SetsWrongCountsAtEveryDepth) {
  const struct {
    const char* name;
    std::string damaged, repaired;
  } cases[] = {
      {"count one too high", wordBytes({kReco, 2, 4, kKey, kLong, 1}), wordBytes({kReco, 1, 4, kKey, kLong, 1})},
      {"count too low in a list", wordBytes({kList, 0, 0, kLong, 0, kLong}), wordBytes({kList, 2, 0, kLong, 0, kLong})},
      {"nested list inside a record; the item stays in place",
       wordBytes({kReco, 2, 12, "list"_4cc, kList, 5, 0, kLong, 4, kKey, kLong, 9}),
       wordBytes({kReco, 2, 12, "list"_4cc, kList, 1, 0, kLong, 4, kKey, kLong, 9})},
      {"both levels", wordBytes({kList, 0, 12, kList, 0, 0, kLong}), wordBytes({kList, 1, 12, kList, 1, 0, kLong})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pack pack(c.damaged);
    unsigned char changed = 0;
    ASSERT_EQ(1, upkRepair(pack.get(), &changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(c.repaired, pack.bytes());
    ASSERT_EQ(1, upkRepair(pack.get(), &changed));
    EXPECT_EQ(0, changed);
  }
}

TEST(PackRepair, LeavesWhatItCannotOrNeedNotRepair) {
  const struct {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"valid record", wordBytes({kReco, 1, 4, kKey, kLong, 1}), 1},
      {"single item breaking its size rule", wordBytes({kLong}) + "abc", 1},
      {"odd 'UChr' inside a record", wordBytes({kReco, 1, 3, kKey, "UChr"_4cc, 0}), 1},
      {"list with bytes behind its items", wordBytes({kList, 1, 0, kLong, 0xFFFF}), 1},
      {"record with bytes behind its items", wordBytes({kReco, 1, 0, kKey, kLong, 0xFFFF}), 0},
      {"record item running past the end", wordBytes({kReco, 1, 8, kKey, kLong, 1}), 0},
      {"record with a wrong count and a broken item", wordBytes({kReco, 3, 0, kKey, kLong, 9}), 0},
      {"list whose count reaches a broken item", wordBytes({kList, 2, 0, kLong, 9}), 0},
      {"a fixable nested list before a broken record",
       wordBytes({kList, 2, 12, kList, 7, 0, kLong, 16, kReco, 0, 8, kKey, kLong}), 0},
      {"nested pack too small for its count", wordBytes({kList, 1, 0, kReco}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pack pack(c.bytes);
    unsigned char changed = 1;
    EXPECT_EQ(c.result, upkRepair(pack.get(), &changed));
    EXPECT_EQ(c.result ? 0u : 1003u, takeError());
    EXPECT_EQ(0, changed);
    EXPECT_EQ(c.bytes, pack.bytes());
  }
}

}  // namespace
