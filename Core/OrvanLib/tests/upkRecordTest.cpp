// Record packs: storing, replacing, reading, deleting and enumerating items.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CXString.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "uStringUtils.h"
#include "uisString.h"
#include "upkPack.h"

namespace {

using namespace std::string_literals;

constexpr u32 kAbcd = "Abcd"_4cc;
constexpr u32 kOther = "Othr"_4cc;

std::vector<u32> keysOf(const Pack& pack) {
  u32 count = 0;
  EXPECT_EQ(1, upkCountItems(pack.get(), &count));
  std::vector<u32> keys(count);
  for (u32 i = 0; i < count; ++i) EXPECT_EQ(1, upkRecGetIndKey(pack.get(), i, &keys[i]));
  return keys;
}

// ---- Storing

TEST(RecordPut, ReplacesInPlaceOrMovesTheItemToTheEnd) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kOther, 2));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 3));
  EXPECT_EQ(wordBytes({kReco, 2, 4, kAbcd, kLong, 3, 4, kOther, kLong, 2}), pack.bytes());

  const short two = 7;
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kAbcd, "Shrt"_4cc, &two, 2));
  EXPECT_EQ((std::vector<u32>{kOther, kAbcd}), keysOf(pack));
  EXPECT_EQ(wordBytes({kReco, 2, 4, kOther, kLong, 2, 2, kAbcd, "Shrt"_4cc, 7}), pack.bytes());
}

TEST(RecordPut, ValuesOfEveryKindReadBack) {
  Pack pack = Pack::record();
  const _GUID guid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  ASSERT_EQ(1, upkRecPutBool(pack.get(), "bool"_4cc, 0x1FE));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), "long"_4cc, -5));
  ASSERT_EQ(1, upkRecPutDouble(pack.get(), "dble"_4cc, 2.5));
  ASSERT_EQ(1, upkRecPutInt64(pack.get(), "lo64"_4cc, -(int64(1) << 40)));
  ASSERT_EQ(1, upkRecPutGUID(pack.get(), "guid"_4cc, guid));

  unsigned char flag = 0;
  int32 number = 0;
  double real = 0;
  int64 wide = 0;
  _GUID read{};
  ASSERT_EQ(1, upkRecGetBool(pack.get(), "bool"_4cc, &flag));
  EXPECT_EQ(0xFE, flag);
  ASSERT_EQ(1, upkRecGetLong(pack.get(), "long"_4cc, &number));
  EXPECT_EQ(-5, number);
  ASSERT_EQ(1, upkRecGetDouble(pack.get(), "dble"_4cc, &real));
  EXPECT_EQ(2.5, real);
  ASSERT_EQ(1, upkRecGetInt64(pack.get(), "lo64"_4cc, &wide));
  EXPECT_EQ(-(int64(1) << 40), wide);
  ASSERT_EQ(1, upkRecGetGUID(pack.get(), "guid"_4cc, &read));
  EXPECT_EQ(guid, read);

  const struct {
    u32 key;
    u32 type;
    u32 size;
  } expected[] = {{"bool"_4cc, "Bool"_4cc, 1},
                  {"long"_4cc, kLong, 4},
                  {"dble"_4cc, "Dble"_4cc, 8},
                  {"lo64"_4cc, "Lo64"_4cc, 8},
                  {"guid"_4cc, "gUid"_4cc, 16}};
  for (const auto& e : expected) {
    u32 type = 0, size = 0;
    ASSERT_EQ(1, upkRecGetItemInfo(pack.get(), e.key, &type, &size));
    EXPECT_EQ(e.type, type);
    EXPECT_EQ(e.size, size);
  }
  EXPECT_EQ(1, upkRecGetItemInfo(pack.get(), "long"_4cc, nullptr, nullptr));
}

TEST(RecordPut, TextsOfEveryFormStoreTheirUnitsOrBytes) {
  Pack pack = Pack::record();
  const unsigned char pascal[] =
      "\x03"
      "abc";
  const uisString255 counted = {2, {'h', 'i'}};
  const u16 plain[] = {'o', 'k', 0};
  ASSERT_EQ(1, upkRecPutPString(pack.get(), "pstr"_4cc, pascal));
  ASSERT_EQ(1, upkRecPutIsoString(pack.get(), "istr"_4cc, &counted));
  ASSERT_EQ(1, upkRecPutUString(pack.get(), "ustr"_4cc, plain));
  ASSERT_EQ(1, upkRecPutCXString(pack.get(), "cxst"_4cc, textOf(u"\u00e9t\u00e9")));

  const struct {
    u32 key;
    u32 type;
    std::string data;
  } expected[] = {
      {"pstr"_4cc, kText, "abc"},
      {"istr"_4cc, "UChr"_4cc, "h\0i\0"s},
      {"ustr"_4cc, "UChr"_4cc, "o\0k\0"s},
      {"cxst"_4cc, "UChr"_4cc, "\xE9\0t\0\xE9\0"s},
  };
  for (const auto& e : expected) {
    char buffer[16];
    u32 type = 0, size = sizeof buffer;
    ASSERT_EQ(1, upkRecGetPtr(pack.get(), e.key, &type, buffer, &size));
    EXPECT_EQ(e.type, type);
    EXPECT_EQ(e.data, std::string(buffer, size));
  }
}

TEST(RecordPut, NestedPacksAndHandles) {
  Pack nested = Pack::list(), pack = Pack::record();
  ASSERT_EQ(1, upkListAppendPtr(nested.get(), kLong, "\x01\0\0\0", 4));
  ASSERT_EQ(1, upkRecPutPack(pack.get(), "pack"_4cc, nested.get()));
  ASSERT_EQ(1, upkRecPutPackPtr(pack.get(), "ptr "_4cc, *nested.get(), ommGetHdlSize(nested.get())));
  Pack data("xyz"s);
  ASSERT_EQ(1, upkRecPutHdl(pack.get(), "hndl"_4cc, "Hndl"_4cc, data.get()));

  for (u32 key : {"pack"_4cc, "ptr "_4cc}) {
    unsigned char** out = nullptr;
    ASSERT_EQ(1, upkRecGetPack(pack.get(), key, &out));
    EXPECT_EQ(nested.bytes(), Pack::adopt(out).bytes());
  }
  u32 type = 0;
  unsigned char** out = nullptr;
  ASSERT_EQ(1, upkRecGetHdl(pack.get(), "hndl"_4cc, &type, &out));
  EXPECT_EQ("xyz", Pack::adopt(out).bytes());
  EXPECT_EQ("Hndl"_4cc, type);
  ASSERT_EQ(1, upkRecGetPack(pack.get(), "hndl"_4cc, &out));
  EXPECT_EQ(wordBytes({"Hndl"_4cc}) + "xyz", Pack::adopt(out).bytes());

  EXPECT_EQ(0, upkRecPutPackPtr(pack.get(), "bad "_4cc, "abc", 3));
  EXPECT_EQ(1003u, takeError());
}

TEST(RecordPut, TakesDataFromThePackItself) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kAbcd, kText, std::string(300, 'q').data(), 300));
  // The copy grows the pack across a capacity step, which moves its bytes.
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kOther, kText, *pack.get() + 20, 300));
  char buffer[300];
  u32 type = 0, size = sizeof buffer;
  ASSERT_EQ(1, upkRecGetPtr(pack.get(), kOther, &type, buffer, &size));
  EXPECT_EQ(std::string(300, 'q'), std::string(buffer, size));

  Pack self = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(self.get(), kAbcd, 1));
  const std::string original = self.bytes();
  ASSERT_EQ(1, upkRecPutPack(self.get(), "self"_4cc, self.get()));
  unsigned char** copy = nullptr;
  ASSERT_EQ(1, upkRecGetPack(self.get(), "self"_4cc, &copy));
  EXPECT_EQ(original, Pack::adopt(copy).bytes());
}

TEST(RecordPut, SucceedsOnALockedPackAndKeepsItLocked) {
  Pack pack = Pack::record();
  ommSetHdlLock(pack.get(), 1);
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kAbcd, kText, std::string(1000, 'x').data(), 1000));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  EXPECT_EQ(1, ommGetHdlLock(pack.get()));
  EXPECT_EQ(wordBytes({kReco, 1, 4, kAbcd, kLong, 1}), pack.bytes());
}

TEST(RecordPut, AFailedAllocationLeavesThePackUnchanged) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kOther, kText, std::string(500, 'x').data(), 500));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), "last"_4cc, 3));
  const std::string before = pack.bytes();
  const std::string big(1000, 'y');
  // Grow the item under an existing key, add a key, shrink the pack across a
  // capacity step: each needs a new block, which cannot be had.
  const struct {
    u32 key;
    u32 size;
  } puts[] = {{kAbcd, 1000}, {"new "_4cc, 1000}, {kOther, 4}};
  AllocationsFail failing;
  for (const auto& put : puts) {
    SCOPED_TRACE(put.key);
    EXPECT_EQ(0, upkRecPutPtr(pack.get(), put.key, kText, big.data(), put.size));
    EXPECT_EQ(1000u, takeError());
    EXPECT_EQ(before, pack.bytes());
  }
}

TEST(RecordPut, RefusesPacksOfAnotherKind) {
  Pack list = Pack::list(), tiny("reco"s);
  for (unsigned char** pack : {list.get(), tiny.get()}) {
    EXPECT_EQ(0, upkRecPutLong(pack, kAbcd, 1));
    EXPECT_EQ(1003u, takeError());
    unsigned char has = 0;
    EXPECT_EQ(0, upkRecHasKey(pack, kAbcd, &has));
    EXPECT_EQ(1003u, takeError());
  }
  EXPECT_EQ(0, upkRecPutCXString(list.get(), kAbcd, CXString("x")));
  EXPECT_EQ(1003u, takeError());
}

// ---- Reading

TEST(RecordGet, NumbersTakeItemsNoLargerThanTheVariable) {
  Pack pack(wordBytes({kReco, 2, 2, kAbcd, "Shrt"_4cc, 0x1234, 8, "wide"_4cc, "Lo64"_4cc, 1, 2}));
  int32 value = int32(0xAAAAAAAA);
  ASSERT_EQ(1, upkRecGetLong(pack.get(), kAbcd, &value));
  EXPECT_EQ(int32(0xAAAA1234), value);
  EXPECT_EQ(0, upkRecGetLong(pack.get(), "wide"_4cc, &value));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, upkRecGetLong(pack.get(), "none"_4cc, &value));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(int32(0xAAAA1234), value);
}

TEST(RecordGet, TextFromTextUnicodeAndNumbers) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), "long"_4cc, -5));
  ASSERT_EQ(1, upkRecPutDouble(pack.get(), "dble"_4cc, 1.5));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "text"_4cc, kText, "\xC3\xA4\n", 3));
  ASSERT_EQ(1, upkRecPutCXString(pack.get(), "uchr"_4cc, textOf(u"a\nb")));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "shrt"_4cc, kLong, "\x01\x02", 2));

  const struct {
    u32 key;
    int result;
    unsigned error;
    std::u16string text;
  } cases[] = {
      {"long"_4cc, 1, 0, u"-5"},   {"text"_4cc, 1, 0, u"\u00e4\r"}, {"uchr"_4cc, 1, 0, u"a\nb"},
      {"dble"_4cc, 0, 0, u"keep"}, {"none"_4cc, 0, 1003, u"keep"},  {"shrt"_4cc, 0, 1003, u"keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    CXString text = textOf(u"keep");
    EXPECT_EQ(c.result, upkRecGetCXString(pack.get(), c.key, &text));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(c.text, unitsOf(text));
  }
}

TEST(RecordGet, PlainAndPascalStrings) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutCXString(pack.get(), "uchr"_4cc, textOf(u"h\u00e9llo")));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "text"_4cc, kText, "bytes", 5));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), "long"_4cc, 1));

  u16* plain = nullptr;
  ASSERT_EQ(1, upkRecGetUString(pack.get(), "uchr"_4cc, &plain));
  EXPECT_EQ(std::u16string(u"h\u00e9llo"), std::u16string(reinterpret_cast<char16_t*>(plain)));
  uStringDispose(plain);
  EXPECT_EQ(0, upkRecGetUString(pack.get(), "text"_4cc, &plain));
  EXPECT_EQ(nullptr, plain);
  EXPECT_EQ(0u, takeError());

  const struct {
    u32 key;
    u32 bufferSize;
    int result;
    std::string pascal;
  } cases[] = {
      {"uchr"_4cc, 256, 1, "\x06h\xC3\xA9llo"},
      {"uchr"_4cc, 4, 1, "\x03h\xC3\xA9"},  // é takes two bytes
      {"uchr"_4cc, 3, 1, "\x01h"},          // and is not cut in half
      {"text"_4cc, 256, 1,
       "\x05"
       "bytes"},
      {"text"_4cc, 4, 1,
       "\x03"
       "byt"},
      {"text"_4cc, 1, 1, "\x00"s},
      {"long"_4cc, 256, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    std::string buffer(c.bufferSize, '\x7F');
    ASSERT_EQ(c.result,
              upkRecGetPString(pack.get(), c.key, c.bufferSize, reinterpret_cast<unsigned char*>(buffer.data())));
    EXPECT_EQ(0u, takeError());
    if (c.result) {
      EXPECT_EQ(c.pascal, buffer.substr(0, 1 + u8(buffer[0])));
    }
  }
}

TEST(RecordGet, PointerNeedsRoomForTheWholeItem) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kAbcd, kText, "hello", 5));
  char buffer[8] = {};
  u32 type = 0, size = 4;
  EXPECT_EQ(0, upkRecGetPtr(pack.get(), kAbcd, &type, buffer, &size));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(4u, size);
  size = 5;
  ASSERT_EQ(1, upkRecGetPtr(pack.get(), kAbcd, &type, buffer, &size));
  EXPECT_EQ("hello", std::string(buffer, size));
  EXPECT_EQ(kText, type);
}

TEST(RecordGet, KeysByIndexAndPresence) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  unsigned char has = 7;
  ASSERT_EQ(1, upkRecHasKey(pack.get(), kAbcd, &has));
  EXPECT_EQ(1, has);
  ASSERT_EQ(1, upkRecHasKey(pack.get(), kOther, &has));
  EXPECT_EQ(0, has);
  u32 key = 0;
  EXPECT_EQ(0, upkRecGetIndKey(pack.get(), 1, &key));
  EXPECT_EQ(1003u, takeError());
}

TEST(RecordGet, DamagedPacksAreReportedNotRead) {
  // The second item claims more bytes than the pack holds.
  Pack pack(wordBytes({kReco, 2, 4, kAbcd, kLong, 1, 0xFFFFFFF0, kOther, kLong}));
  unsigned char has = 0;
  EXPECT_EQ(0, upkRecHasKey(pack.get(), "none"_4cc, &has));
  EXPECT_EQ(1003u, takeError());
  int32 value = 0;
  ASSERT_EQ(1, upkRecGetLong(pack.get(), kAbcd, &value));
  EXPECT_EQ(0, upkRecGetLong(pack.get(), kOther, &value));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, upkRecPutLong(pack.get(), "new "_4cc, 1));
  EXPECT_EQ(1003u, takeError());
}

TEST(RecordGet, TheFirstItemUnderAKeyAtEveryPackSize) {
  // Packs walked and packs big enough for an item index; the last item
  // repeats the first item's key, and then reaches past the pack's end.
  for (const u32 items : {1u, 2u, 63u, 64u, 65u}) {
    for (const bool damaged : {false, true}) {
      std::vector<u32> words = {kReco, items + 1};
      for (u32 i = 0; i < items; ++i) words.insert(words.end(), {4, 100 + i, kLong, i});
      words.insert(words.end(), {damaged ? 0xFFFFFFF0u : 4u, 100, kLong, 999});
      std::string bytes(words.size() * 4, '\0');
      std::memcpy(bytes.data(), words.data(), bytes.size());
      Pack pack(bytes);
      for (u32 i = 0; i < items; ++i) {
        u32 type = 0, size = 0;
        const unsigned char* data = nullptr;
        ASSERT_EQ(1, upkRecGetItemView(pack.get(), 100 + i, &type, &size, &data)) << items << " " << i;
        u32 value = 0;
        std::memcpy(&value, data, sizeof value);
        EXPECT_EQ(kLong, type);
        EXPECT_EQ(4u, size);
        EXPECT_EQ(i, value) << items << " " << i;
      }
      unsigned char has = 7;
      EXPECT_EQ(damaged ? 0 : 1, upkRecHasKey(pack.get(), 99, &has)) << items;
      EXPECT_EQ(damaged ? 1003u : 0u, takeError()) << items;
      if (!damaged) {
        EXPECT_EQ(0, has);
      }
    }
  }
}

// ---- Deleting

TEST(RecordDelete, RemovesTheItemAndToleratesMissingKeys) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kOther, kText, "abcde", 5));
  ASSERT_EQ(1, upkRecDeleteItem(pack.get(), "none"_4cc));
  EXPECT_EQ(0u, takeError());
  ASSERT_EQ(1, upkRecDeleteItem(pack.get(), kAbcd));
  EXPECT_EQ(wordBytes({kReco, 1, 5, kOther, kText}) + "abcde\0\0\0"s, pack.bytes());
}

TEST(RecordDelete, ALockedPackThatCannotShrinkKeepsTheItem) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kAbcd, kText, std::string(300, 'x').data(), 300));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kOther, 2));
  const std::string before = pack.bytes();
  ommSetHdlLock(pack.get(), 1);
  EXPECT_EQ(0, upkRecDeleteItem(pack.get(), kAbcd));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(before, pack.bytes());
}

// ---- Enumerating

struct Seen {
  std::vector<std::pair<u32, std::string>> items;
  size_t stopAfter = 100;
  int resultWhenStopping = 1;
};

int collect(u32 key, u32 type, u32 size, const void* data, void* refCon, unsigned char* more) {
  auto* seen = static_cast<Seen*>(refCon);
  seen->items.emplace_back(key, std::string(static_cast<const char*>(data), size));
  if (seen->items.size() < seen->stopAfter) return 1;
  if (seen->resultWhenStopping) *more = 0;
  return seen->resultWhenStopping;
}

TEST(RecordEnumerate, HandsNestedPacksOverWhole) {
  Pack nested = Pack::list(), pack = Pack::record();
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kAbcd, kText, "abc", 3));
  ASSERT_EQ(1, upkRecPutPack(pack.get(), "list"_4cc, nested.get()));
  Seen seen;
  EXPECT_EQ(1, upkRecEnumerate(*pack.get(), ommGetHdlSize(pack.get()), collect, &seen));
  EXPECT_EQ((std::vector<std::pair<u32, std::string>>{{kAbcd, "abc"}, {"list"_4cc, nested.bytes()}}), seen.items);
}

TEST(RecordEnumerate, StopsWhenAskedAndReturnsTheLastResult) {
  Pack pack = Pack::record();
  for (u32 key : {"k1  "_4cc, "k2  "_4cc, "k3  "_4cc}) ASSERT_EQ(1, upkRecPutLong(pack.get(), key, 1));
  for (int result : {1, 0}) {
    Seen seen;
    seen.stopAfter = 2;
    seen.resultWhenStopping = result;
    EXPECT_EQ(result, upkRecEnumerate(*pack.get(), ommGetHdlSize(pack.get()), collect, &seen));
    EXPECT_EQ(2u, seen.items.size());
  }
  Seen none;
  const std::string empty = wordBytes({kReco, 0});
  EXPECT_EQ(1, upkRecEnumerate(empty.data(), u32(empty.size()), collect, &none));
}

// Record packs whose bytes do not hold what they announce, with the items
// a walk meets before it finds out.
struct tDamagedRecord {
  const char* name;
  std::string bytes;
  size_t itemsBefore;
};

std::vector<tDamagedRecord> damagedRecords() {
  return {
      {"too short", wordBytes({kReco}), 0},
      {"a list", wordBytes({"list"_4cc, 0}), 0},
      {"second item runs past the end", wordBytes({kReco, 2, 0, kAbcd, kLong, 9, kOther, kLong}), 1},
      {"count beyond the items", wordBytes({kReco, 2, 0, kAbcd, kLong}), 1},
  };
}

TEST(RecordEnumerate, NeverHandsOutBytesBeyondThePack) {
  for (const tDamagedRecord& c : damagedRecords()) {
    SCOPED_TRACE(c.name);
    Seen seen;
    EXPECT_EQ(0, upkRecEnumerate(c.bytes.data(), u32(c.bytes.size()), collect, &seen));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(c.itemsBefore, seen.items.size());
  }
}

// ---- Keeping items in place

// The bytes of `pack` left with the items under `keys`, as upkRecKeepItems
// makes them.
std::string kept(const Pack& pack, const std::vector<u32>& keys) {
  std::string bytes = pack.bytes();
  u32 length = 0;
  EXPECT_EQ(1, upkRecKeepItemsWith(bytes.data(), u32(bytes.size()),
                                   [&](u32 key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); },
                                   &length));
  return bytes.substr(0, length);
}

TEST(RecordKeep, LeavesTheChosenItemsAsDeletingTheOthersWould) {
  Pack nested = Pack::record(), pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(nested.get(), kAbcd, 4));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "txt1"_4cc, kText, "a", 1));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "big "_4cc, kText, std::string(5000, 'b').data(), 5000));
  ASSERT_EQ(1, upkRecPutPack(pack.get(), "nest"_4cc, nested.get()));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), "long"_4cc, 7));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "txt2"_4cc, kText, "cdefg", 5));
  const std::vector<u32> all = keysOf(pack);
  const std::vector<std::vector<u32>> choices = {
      {},
      all,
      {"txt1"_4cc},
      {"txt2"_4cc, "nest"_4cc},
      {"txt1"_4cc, "nest"_4cc, "long"_4cc},
      {"big "_4cc, "absn"_4cc},
  };
  for (const std::vector<u32>& keys : choices) {
    SCOPED_TRACE(keys.size());
    Pack expected(pack.bytes());
    for (u32 key : all) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        ASSERT_EQ(1, upkRecDeleteItem(expected.get(), key));
      }
    }
    EXPECT_EQ(expected.bytes(), kept(pack, keys));
  }
}

TEST(RecordKeep, AsksOnceForEachItemInStoredOrder) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), kOther, kText, "xyz", 3));
  std::string bytes = pack.bytes();
  std::vector<u32> asked;
  u32 length = 0;
  ASSERT_EQ(1, upkRecKeepItemsWith(bytes.data(), u32(bytes.size()),
                                   [&](u32 key) {
                                     asked.push_back(key);
                                     return key == kOther ? 1 : 0;
                                   },
                                   &length));
  EXPECT_EQ((std::vector<u32>{kAbcd, kOther}), asked);
  EXPECT_EQ(wordBytes({kReco, 1, 3, kOther, kText}) + "xyz"s + std::string(1, '\0'), bytes.substr(0, length));
}

TEST(RecordKeep, ChangesNothingInADamagedPackOrWhenTheChoiceFails) {
  for (tDamagedRecord& c : damagedRecords()) {
    SCOPED_TRACE(c.name);
    const std::string before = c.bytes;
    u32 length = 0;
    EXPECT_EQ(0, upkRecKeepItemsWith(c.bytes.data(), u32(c.bytes.size()), [](u32) { return 0; }, &length));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(before, c.bytes);
  }
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kAbcd, 1));
  ASSERT_EQ(1, upkRecPutLong(pack.get(), kOther, 2));
  std::string bytes = pack.bytes();
  u32 length = 0;
  int asked = 0;
  // The second answer fails: the first item, left out, has not moved.
  EXPECT_EQ(0, upkRecKeepItemsWith(bytes.data(), u32(bytes.size()), [&](u32) { return ++asked == 1 ? 0 : -1; },
                                   &length));
  EXPECT_EQ(pack.bytes(), bytes);
}

}  // namespace
