#include "ummBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Bytes, SetClearInvertCopy) {
  unsigned char b[6] = {1, 2, 3, 4, 5, 6};
  ummSetBytes(b, 2, 0x1FF);
  EXPECT_EQ(0xFF, b[0]);
  EXPECT_EQ(3, b[2]);
  ummClearBytes(b + 1, 1);
  EXPECT_EQ(0, b[1]);
  EXPECT_EQ(2u, ummInvertBytes(b + 4, 2));
  EXPECT_EQ(0xFA, b[4]);
  unsigned char o[6] = {1, 2, 3, 4, 5, 6};
  ummCopyBytes(o, o + 1, 5);
  EXPECT_EQ(0, std::memcmp(o, "\x01\x01\x02\x03\x04\x05", 6));
}

TEST(Bytes, OrIsOverlapSafe) {
  unsigned char b[5] = {0x01, 0x02, 0x04, 0x08, 0x10};
  ummOrBytes(b, b + 1, 4);  // destination inside the source: from the end
  EXPECT_EQ(0, std::memcmp(b, "\x01\x03\x06\x0C\x18", 5));
  unsigned char c[5] = {0x01, 0x02, 0x04, 0x08, 0x10};
  ummOrBytes(c + 1, c, 4);
  EXPECT_EQ(0, std::memcmp(c, "\x03\x06\x0C\x18\x10", 5));
  ummOrBytes(c, c, 5);
  EXPECT_EQ(0, std::memcmp(c, "\x03\x06\x0C\x18\x10", 5));
}

TEST(Bytes, CompareWordsIsUnsigned) {
  const u16 a[] = {1, 0x8000, 3}, b[] = {1, 0x7FFF, 9};
  EXPECT_EQ(1, ummCompareWords(a, b, 3));
  EXPECT_EQ(-1, ummCompareWords(b, a, 3));
  EXPECT_EQ(0, ummCompareWords(a, b, 1));
  EXPECT_EQ(0, ummCompareWords(a, b, 0));
}

TEST(Bytes, BigEndianNumbersPutTheMostSignificantByteFirst) {
  u8 bytes[8] = {};
  ummWriteBE64(bytes, 0x0102030405060708ull);
  EXPECT_EQ(0, std::memcmp(bytes, "\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(0x0102030405060708ull, ummReadBE64(bytes));
  ummWriteBE32(bytes, 0xFEDCBA98u);
  EXPECT_EQ(0, std::memcmp(bytes, "\xFE\xDC\xBA\x98\x05", 5));
  EXPECT_EQ(0xFEDCBA98u, ummReadBE32(bytes));
}

TEST(Hex, EveryByteRoundTrips) {
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  char text[512];
  ummBin2Hex(all, text, 256);
  EXPECT_EQ("00010203", std::string(text, 8));
  EXPECT_EQ("FEFF", std::string(text + 508, 4));
  unsigned char back[256];
  ASSERT_EQ(1, ummHex2Bin(text, back, 256));
  EXPECT_EQ(0, std::memcmp(all, back, 256));
  ASSERT_EQ(1, ummHex2Bin("abCD", back, 2));
  EXPECT_EQ(0xAB, back[0]);
  EXPECT_EQ(0xCD, back[1]);
}

TEST(Hex, BadDigitStopsAndKeepsWhatWasRead) {
  unsigned char out[2] = {0x55, 0x55};
  EXPECT_EQ(0, ummHex2Bin("A1Bz", out, 2));
  EXPECT_EQ(0xA1, out[0]);
  EXPECT_EQ(0xB0, out[1]);
  EXPECT_EQ(0, ummHex2Bin("g0", out, 1));
}

}  // namespace
