#include "upsString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "ommMemory.h"

namespace {

// A Pascal string in a full-size buffer.
struct Pascal {
  unsigned char bytes[kupsStr255Size];
  explicit Pascal(const std::string& text = "") {
    std::memset(bytes, 0x55, sizeof bytes);
    bytes[0] = u8(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  std::string text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
};

std::string textOf(const unsigned char* pascal) {
  return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

TEST(PascalString, CopyAndParts) {
  const Pascal source("abcdef");
  Pascal out("keep");
  upsCopy(source.bytes, out.bytes, 0);
  EXPECT_EQ("keep", out.text());
  upsCopy(source.bytes, out.bytes, 4);
  EXPECT_EQ("abc", out.text());
  const Pascal full(std::string(255, 'f'));
  upsCopy(full.bytes, out.bytes, 1000);
  EXPECT_EQ(255, out.bytes[0]);

  const struct {
    int start, count;
    const char* expected;
  } parts[] = {{2, 3, "bcd"}, {0, 2, "ab"}, {5, 99, "ef"}, {7, 1, ""}, {99, 1, ""}, {3, -1, ""}};
  for (const auto& c : parts) {
    upsCopyPart(source.bytes, c.start, c.count, out.bytes, sizeof out.bytes);
    EXPECT_EQ(c.expected, out.text()) << c.start << "," << c.count;
  }
}

TEST(PascalString, DeleteInsertAppendConcat) {
  const struct {
    int start, count;
    const char* expected;
  } deletions[] = {{2, 2, "adef"}, {0, 1, "bcdef"}, {5, 99, "abcd"}, {9, 1, "abcde"}, {1, 6, ""}};
  for (const auto& c : deletions) {
    Pascal s("abcdef");
    EXPECT_EQ(int(std::strlen(c.expected)), upsDelete(s.bytes, c.start, c.count));
    EXPECT_EQ(c.expected, s.text()) << c.start << "," << c.count;
  }
  Pascal empty;
  EXPECT_EQ(0, upsDelete(empty.bytes, 1, 1));

  const Pascal xy("xy");
  const struct {
    int position;
    u32 size;
    const char* expected;
  } inserts[] = {{1, 256, "xyabc"}, {3, 256, "abxyc"}, {99, 256, "abcxy"}, {-5, 256, "xyabc"},
                 {2, 5, "axyb"},    {2, 3, "ax"},      {4, 3, "abc"}};
  for (const auto& c : inserts) {
    Pascal s("abc");
    upsInsert(xy.bytes, s.bytes, c.position, c.size);
    EXPECT_EQ(c.expected, s.text()) << c.position << "/" << c.size;
  }
  Pascal self("ab");
  upsInsert(self.bytes, self.bytes, 2, sizeof self.bytes);
  EXPECT_EQ("aabb", self.text());
  upsAppend(self.bytes, self.bytes, 7);
  EXPECT_EQ("aabbaa", self.text());

  Pascal joined("1");
  const Pascal two("2"), three("34");
  upsConcat(joined.bytes, sizeof joined.bytes, joined.bytes, two.bytes, three.bytes,
            static_cast<unsigned char*>(nullptr));
  EXPECT_EQ("1234", joined.text());
  const Pascal long200(std::string(200, 'l'));
  upsConcat(joined.bytes, sizeof joined.bytes, long200.bytes, long200.bytes, static_cast<unsigned char*>(nullptr));
  EXPECT_EQ(std::string(255, 'l'), joined.text());
}

TEST(PascalString, CompareAndSearch) {
  const struct {
    const char *a, *b;
    int expected, expectedUpper;
  } cases[] = {{"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0}, {"ab", "abc", -1, -1},
               {"\xE9", "a", 1, 1},  {"abd", "ABC", 1, 1}, {"", "", 0, 0}};
  for (const auto& c : cases) {
    const Pascal a(c.a), b(c.b);
    EXPECT_EQ(c.expected, upsCompare(a.bytes, b.bytes)) << c.a << " " << c.b;
    EXPECT_EQ(c.expectedUpper, upsCompareUpper(a.bytes, b.bytes)) << c.a << " " << c.b;
  }
  const Pascal abcd("abcd");
  EXPECT_EQ(3, upsPos(Pascal("cd").bytes, abcd.bytes));
  EXPECT_EQ(0, upsPos(Pascal("ce").bytes, abcd.bytes));
  EXPECT_EQ(1, upsPos(Pascal("").bytes, abcd.bytes));
  EXPECT_EQ(0, upsPos(Pascal("abcde").bytes, abcd.bytes));
  EXPECT_EQ(2, upsPosUpper(Pascal("BC").bytes, abcd.bytes));
  EXPECT_EQ(0, upsPos(Pascal("BC").bytes, abcd.bytes));
}

TEST(PascalString, Numbers) {
  Pascal out;
  upsNum2PStr(INT_MIN, out.bytes, sizeof out.bytes);
  EXPECT_EQ("-2147483648", out.text());
  upsNum2PStr(12345, out.bytes, 4);
  EXPECT_EQ("123", out.text());
  int64_to_PStr(LLONG_MAX, out.bytes, sizeof out.bytes);
  EXPECT_EQ("9223372036854775807", out.text());
  upsDouble2PStr(3, out.bytes, 1.0625);  // half rounds away from zero
  EXPECT_EQ("1.063", out.text());
  upsDouble2PStr(-2, out.bytes, 2.75);  // no places below zero
  EXPECT_EQ("3", out.text());
  upsFixed2PStr(0x18000, 2, out.bytes);
  EXPECT_EQ("1.5", out.text());
  upsDouble2PStr(1000, out.bytes, 1e-300);  // places capped to what 255 bytes hold
  EXPECT_EQ("0", out.text());

  const struct {
    const char* text;
    int asLong;
    double asDouble;
  } cases[] = {{"-123x4", -123, -1234}, {"+5", 5, 5},           {"", 0, 0},     {"-1,50", -1, -1.5},
               {"1.2.3", 1, 1.23},      {"1.234,5", 1, 1.2345}, {"x12", 0, 12}, {"4294967297", 1, 4294967297.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.asLong, ups2Long(Pascal(c.text).bytes)) << c.text;
    EXPECT_DOUBLE_EQ(c.asDouble, ups2Double(Pascal(c.text).bytes)) << c.text;
  }
}

TEST(PascalString, CodesAndCharacters) {
  EXPECT_EQ(0x54455854u, ups2Type(Pascal("TEXT").bytes));
  EXPECT_EQ(0x41420000u, ups2Type(Pascal("AB").bytes));
  const unsigned char* results[4];
  results[0] = upsType2PStr(0x54455854);
  results[1] = upsChar2PStr('x');
  results[2] = upsType2PStr(0x3F3F3F3F);
  results[3] = upsChar2PStr('y');
  EXPECT_EQ("TEXT", textOf(results[0]));  // four results stay valid
  EXPECT_EQ("x", textOf(results[1]));
  EXPECT_EQ("????", textOf(results[2]));
  EXPECT_EQ("y", textOf(results[3]));
}

TEST(PascalString, OtherForms) {
  unsigned char** handle = nullptr;
  ASSERT_EQ(1, ommNewHdl(300, 0, &handle));
  std::memset(*handle, 'h', 300);
  Pascal out;
  upsHandle2PStr(handle, out.bytes, sizeof out.bytes);
  EXPECT_EQ(std::string(255, 'h'), out.text());
  upsHandle2PStr(handle, out.bytes, 3);
  EXPECT_EQ("hh", out.text());
  EXPECT_EQ(0, ommGetHdlLock(handle));
  ommDisposeHdl(handle);

  upsCStr2PStr("abc", sizeof out.bytes, out.bytes);
  EXPECT_EQ("abc", out.text());
  upsCStr2PStr("abc", 3, out.bytes);
  EXPECT_EQ("ab", out.text());
  char text[4] = "zzz";
  upsPStr2CStr(Pascal("abcdef").bytes, sizeof text, text);
  EXPECT_STREQ("abc", text);
  upsPStr2CStr(Pascal("abc").bytes, 0, text);
  EXPECT_STREQ("abc", text);

  Pascal upper;
  EXPECT_EQ(1, oiuUpperString(Pascal("a1b\xE9").bytes, sizeof upper.bytes, upper.bytes));
  EXPECT_EQ("A1B\xE9", upper.text());  // the C locale upper-cases ASCII only
  EXPECT_EQ('.', oiuGetDecimalPtChar());
}

TEST(PascalString, Shorten) {
  const Pascal marker("*");
  const struct {
    std::string text;
    int maxLength;
    std::string expected;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 20, "ABCDEFGHO*QRSTUVWXYZ"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 12, "O*QRSTUVWXYZ"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 11, "*QRSTUVWXYZ"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 5, "VWXYZ"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", -3, ""},
  };
  for (const auto& c : cases) {
    Pascal s(c.text);
    upsShortenString(s.bytes, c.maxLength, marker.bytes);
    EXPECT_EQ(c.expected, s.text()) << c.maxLength;
  }
  Pascal s("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  upsShortenString(s.bytes, 20, Pascal("...").bytes);
  EXPECT_EQ("ABCDEFM...QRSTUVWXYZ", s.text());
}

}  // namespace
