#include "ValueHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "CXString.h"

namespace {

TEST(ValueHelpers, MinMaxAbs) {
  EXPECT_EQ(-3, min32(-3, 2));
  EXPECT_EQ(2, max32(-3, 2));
  EXPECT_EQ(5, abs32(-5));
  EXPECT_EQ(INT_MAX, abs32(-INT_MAX));
  EXPECT_EQ(INT_MIN, abs32(INT_MIN));
}

TEST(ValueHelpers, LimitTestsTheLowBoundFirst) {
  struct Case {
    int value, low, high, result, limited;
  } cases[] = {
      {-5, 0, 10, 0, 0}, {10, 0, 10, 1, 10}, {11, 0, 10, 0, 10}, {0, 0, 10, 1, 0}, {5, 10, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    int value = c.value;
    EXPECT_EQ(c.result, limit32(&value, c.low, c.high));
    EXPECT_EQ(c.limited, value);
    short shortValue = short(c.value);
    EXPECT_EQ(c.result, limit16(&shortValue, short(c.low), short(c.high)));
    EXPECT_EQ(c.limited, shortValue);
  }
}

TEST(ValueHelpers, ByteSwaps) {
  EXPECT_EQ(0x2211u, swap16(0x1122));
  EXPECT_EQ(0x44332211u, swap32(0x11223344u));
  EXPECT_EQ(0x8877665544332211ull, swap64(0x1122334455667788ull));
  const double value = 1234.5678;
  const double swapped = swapFloat64(value);
  u64 bits, swappedBits;
  std::memcpy(&bits, &value, 8);
  std::memcpy(&swappedBits, &swapped, 8);
  EXPECT_EQ(swap64(bits), swappedBits);
  const double back = swapFloat64(swapped);
  EXPECT_EQ(0, std::memcmp(&value, &back, 8));
}

TEST(ValueHelpers, ArraySwapsWorkInPlaceOnUnalignedData) {
  unsigned char bytes[1 + 8 * 2] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  swap16Array(bytes + 1, 0);
  swap16Array(bytes + 1, -1);
  EXPECT_EQ(1, bytes[1]);
  swap16Array(bytes + 1, 2);
  EXPECT_EQ((std::vector<unsigned char>{2, 1, 4, 3, 5}), std::vector<unsigned char>(bytes + 1, bytes + 6));
  swap32Array(bytes + 1, 1);
  EXPECT_EQ((std::vector<unsigned char>{3, 4, 1, 2, 5}), std::vector<unsigned char>(bytes + 1, bytes + 6));
  swap64Array(bytes + 9, 1);
  EXPECT_EQ(16, bytes[9]);
  EXPECT_EQ(9, bytes[16]);
  swapFloat64Array(bytes + 9, 1);
  EXPECT_EQ(9, bytes[9]);
}

// A run long enough to be reversed many units at a time, starting at an odd
// address and ending between the widths' multiples: every unit as if
// reversed alone.
TEST(ValueHelpers, LongArraySwapsReverseEveryUnit) {
  std::vector<unsigned char> bytes(1 + 8 * 37);
  for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<unsigned char>(at * 7 + 3);
  const struct {
    size_t width;
    void (*swap)(void*, int);
  } cases[] = {{2, swap16Array}, {4, swap32Array}, {8, swap64Array}, {8, swapFloat64Array}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const int count = int((bytes.size() - 1) / c.width);
    std::vector<unsigned char> expected = bytes;
    for (int unit = 0; unit < count; ++unit) {
      std::reverse(expected.begin() + 1 + unit * c.width, expected.begin() + 1 + (unit + 1) * c.width);
    }
    std::vector<unsigned char> swapped = bytes;
    c.swap(swapped.data() + 1, count);
    EXPECT_EQ(expected, swapped);
  }
}

TEST(ValueHelpers, GuidEquality) {
  _GUID a{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  _GUID b = a;
  EXPECT_EQ(1, IsEqualGUID(a, b));
  b.Data4[7] = 9;
  EXPECT_EQ(0, IsEqualGUID(a, b));
}

TEST(ValueHelpers, FileSpecFromUTF8) {
  CXString fileSpec("old");
  ASSERT_EQ(1, stringToFileSpec("/Volumes/caf\xC3\xA9\nnotes", &fileSpec));
  const unsigned short expected[] = {'/', 'V', 'o',  'l',  'u', 'm', 'e', 's', '/', 'c',
                                     'a', 'f', 0xE9, '\r', 'n', 'o', 't', 'e', 's', 0};
  EXPECT_TRUE(fileSpec == CXString(expected));
  ASSERT_EQ(1, stringToFileSpec(nullptr, &fileSpec));
  EXPECT_EQ(0u, fileSpec.length());
}

}  // namespace
