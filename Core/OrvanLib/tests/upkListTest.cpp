// List packs: appending, inserting, reading, deleting and enumerating items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "uisString.h"
#include "upkPack.h"

namespace {

using namespace std::string_literals;

// A list of 'Long' items holding these values.
Pack listOf(std::initializer_list<int32> values) {
  Pack list = Pack::list();
  for (int32 value : values) EXPECT_EQ(1, upkListAppendPtr(list.get(), kLong, &value, sizeof value));
  return list;
}

std::vector<int32> valuesOf(const Pack& list) {
  u32 count = 0;
  EXPECT_EQ(1, upkCountItems(list.get(), &count));
  std::vector<int32> values(count);
  for (u32 i = 0; i < count; ++i) {
    u32 type = 0, size = sizeof(int32);
    EXPECT_EQ(1, upkListGetIndPtr(list.get(), i, &type, &values[i], &size));
  }
  return values;
}

TEST(ListInsert, PositionsAndAppends) {
  const struct {
    const char* name;
    std::vector<int32> before;
    u32 index;
    std::vector<int32> after;
  } cases[] = {
      {"into an empty list at any index", {}, 7, {9}},
      {"at the front", {1, 2}, 0, {9, 1, 2}},
      {"in the middle", {1, 2}, 1, {1, 9, 2}},
      {"at the count", {1, 2}, 2, {1, 2, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pack list = Pack::list();
    for (int32 value : c.before) ASSERT_EQ(1, upkListAppendPtr(list.get(), kLong, &value, 4));
    const int32 nine = 9;
    ASSERT_EQ(1, upkListInsertPtr(list.get(), c.index, kLong, &nine, 4));
    EXPECT_EQ(c.after, valuesOf(list));
  }
}

TEST(ListInsert, BeyondTheCountFails) {
  Pack list = listOf({1, 2});
  const std::string before = list.bytes();
  EXPECT_EQ(0, upkListInsertPtr(list.get(), 3, kLong, "\0\0\0\0", 4));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(before, list.bytes());
}

TEST(ListInsert, PadsWithZeros) {
  Pack list = listOf({1});
  ASSERT_EQ(1, upkListInsertPtr(list.get(), 0, kText, "hello", 5));
  EXPECT_EQ(wordBytes({kList, 2, 5, kText}) + "hello\0\0\0"s + wordBytes({4, kLong, 1}), list.bytes());
}

TEST(ListInsert, StringsAndNestedPacks) {
  Pack nested = Pack::record(), list = Pack::list();
  ASSERT_EQ(1, upkRecPutLong(nested.get(), "Abcd"_4cc, 1));
  ASSERT_EQ(1, upkListAppendString(list.get(), textOf(u"b")));
  ASSERT_EQ(1, upkListInsertString(list.get(), 0, textOf(u"a")));
  ASSERT_EQ(1, upkListAppendPack(list.get(), nested.get()));
  ASSERT_EQ(1, upkListInsertPack(list.get(), 0, nested.get()));
  ASSERT_EQ(1, upkListAppendPackPtr(list.get(), *nested.get(), ommGetHdlSize(nested.get())));
  const std::string emptyBytes = wordBytes({"Byte"_4cc});
  ASSERT_EQ(1, upkListInsertPackPtr(list.get(), 1, emptyBytes.data(), 4));
  Pack bytes("xy"s);
  ASSERT_EQ(1, upkListAppendHdl(list.get(), "Hndl"_4cc, bytes.get()));

  const std::string a = "a\0"s, b = "b\0"s, none;
  const struct {
    u32 type;
    std::string data;
  } expected[] = {
      {"reco"_4cc, nested.bytes().substr(4)},
      {"Byte"_4cc, none},
      {"UChr"_4cc, a},
      {"UChr"_4cc, b},
      {"reco"_4cc, nested.bytes().substr(4)},
      {"reco"_4cc, nested.bytes().substr(4)},
      {"Hndl"_4cc, "xy"},
  };
  u32 count = 0;
  ASSERT_EQ(1, upkCountItems(list.get(), &count));
  ASSERT_EQ(std::size(expected), count);
  for (u32 i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    u32 type = 0;
    unsigned char** data = nullptr;
    ASSERT_EQ(1, upkListGetIndHdl(list.get(), i, &type, &data));
    EXPECT_EQ(expected[i].type, type);
    EXPECT_EQ(expected[i].data, Pack::adopt(data).bytes());
  }
  unsigned char** copy = nullptr;
  ASSERT_EQ(1, upkListGetIndPack(list.get(), 0, &copy));
  EXPECT_EQ(nested.bytes(), Pack::adopt(copy).bytes());
}

TEST(ListInsert, AListAppendedToItself) {
  Pack list = listOf({1, 2});
  const std::string original = list.bytes();
  ASSERT_EQ(1, upkListAppendPack(list.get(), list.get()));
  unsigned char** copy = nullptr;
  ASSERT_EQ(1, upkListGetIndPack(list.get(), 2, &copy));
  EXPECT_EQ(original, Pack::adopt(copy).bytes());
}

TEST(ListInsert, CountedStringsAllOrNone) {
  const uisString255 first = {2, {'h', 'i'}}, second = {0, {}}, third = {1, {'!'}};
  const uisString255* strings[] = {&first, &second, &third};
  Pack list = listOf({5});
  ASSERT_EQ(1, upkListAppendIsoStringList(list.get(), strings, 3));
  EXPECT_EQ(wordBytes({kList, 4, 4, kLong, 5, 4, "UChr"_4cc}) + "h\0i\0"s + wordBytes({0, "UChr"_4cc, 2, "UChr"_4cc}) +
                "!\0\0\0"s,
            list.bytes());

  std::vector<uisString255> many(40, uisString255{3, {'a', 'b', 'c'}});
  std::vector<const uisString255*> pointers;
  for (const uisString255& string : many) pointers.push_back(&string);
  const std::string before = list.bytes();
  {
    AllocationsFail failing;
    EXPECT_EQ(0, upkListAppendIsoStringList(list.get(), pointers.data(), u32(pointers.size())));
  }
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(before, list.bytes());
}

TEST(ListInsert, AFailedAllocationLeavesTheListUnchanged) {
  Pack list = listOf({1, 2, 3});
  const std::string before = list.bytes();
  const std::string big(1000, 'x');
  {
    AllocationsFail failing;
    EXPECT_EQ(0, upkListInsertPtr(list.get(), 1, kText, big.data(), u32(big.size())));
    EXPECT_EQ(1000u, takeError());
    EXPECT_EQ(0, upkListAppendString(list.get(), CXString(big.c_str())));
    EXPECT_EQ(1000u, takeError());
  }
  EXPECT_EQ(before, list.bytes());
}

TEST(ListInsert, ALockedListThatMustMoveFails) {
  Pack list = listOf({1});
  ommSetHdlLock(list.get(), 1);
  const int32 two = 2;
  ASSERT_EQ(1, upkListAppendPtr(list.get(), kLong, &two, 4));  // within the capacity step
  const std::string before = list.bytes();
  const std::string big(300, 'x');
  EXPECT_EQ(0, upkListAppendPtr(list.get(), kText, big.data(), u32(big.size())));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(before, list.bytes());
  EXPECT_EQ(1, ommGetHdlLock(list.get()));
}

TEST(ListGet, SizesIndexesAndDestinations) {
  Pack list = Pack::list();
  ASSERT_EQ(1, upkListAppendPtr(list.get(), kText, "hello", 5));
  u32 type = 0, size = 0;
  ASSERT_EQ(1, upkListGetIndPtr(list.get(), 0, &type, nullptr, &size));
  EXPECT_EQ(kText, type);
  EXPECT_EQ(5u, size);
  char buffer[5];
  size = 4;
  EXPECT_EQ(0, upkListGetIndPtr(list.get(), 0, &type, buffer, &size));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, upkListGetIndPtr(list.get(), 1, &type, nullptr, &size));
  EXPECT_EQ(1003u, takeError());
  unsigned char** out = nullptr;
  EXPECT_EQ(0, upkListGetIndPack(list.get(), 1, &out));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(nullptr, out);

  Pack record = Pack::record();
  EXPECT_EQ(0, upkListAppendPtr(record.get(), kText, "x", 1));
  EXPECT_EQ(1003u, takeError());
}

TEST(ListDelete, RemovesByIndex) {
  Pack list = listOf({1, 2, 3});
  ASSERT_EQ(1, upkListDeleteItem(list.get(), 1));
  EXPECT_EQ((std::vector<int32>{1, 3}), valuesOf(list));
  EXPECT_EQ(0, upkListDeleteItem(list.get(), 2));
  EXPECT_EQ(1003u, takeError());
}

TEST(ListDelete, ALockedListThatCannotShrinkKeepsTheItem) {
  Pack list = Pack::list();
  ASSERT_EQ(1, upkListAppendPtr(list.get(), kText, std::string(300, 'x').data(), 300));
  ASSERT_EQ(1, upkListAppendPtr(list.get(), kText, "after", 5));
  const std::string before = list.bytes();
  ommSetHdlLock(list.get(), 1);
  EXPECT_EQ(0, upkListDeleteItem(list.get(), 0));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(before, list.bytes());
}

int collectIndexes(u32 index, u32 type, u32 size, const void* data, void* refCon, unsigned char* more) {
  static_cast<std::vector<std::pair<u32, u32>>*>(refCon)->emplace_back(index, size);
  return 1;
}

TEST(ListEnumerate, PassesIndexesAndWholeNestedPacks) {
  Pack nested = Pack::list(), list = listOf({7});
  ASSERT_EQ(1, upkListAppendPack(list.get(), nested.get()));
  std::vector<std::pair<u32, u32>> seen;
  EXPECT_EQ(1, upkListEnumerate(*list.get(), ommGetHdlSize(list.get()), collectIndexes, &seen));
  EXPECT_EQ((std::vector<std::pair<u32, u32>>{{0, 4}, {1, 8}}), seen);

  EXPECT_EQ(0, upkListEnumerate(*list.get(), ommGetHdlSize(list.get()) - 1, collectIndexes, &seen));
  EXPECT_EQ(1003u, takeError());
  const std::string record = wordBytes({"reco"_4cc, 0});
  EXPECT_EQ(0, upkListEnumerate(record.data(), u32(record.size()), collectIndexes, &seen));
  EXPECT_EQ(1003u, takeError());
}

}  // namespace
