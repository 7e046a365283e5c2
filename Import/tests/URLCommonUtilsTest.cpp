// The URL store's text utilities against the published vectors of their
// algorithms (RFC 4648 Base64, RFC 1321 MD5, the CRC-32 check value) and
// the calendar time read back through the base library's clock.

#include "URLCommonUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

#include "oiuTime.h"

namespace {

TEST(URLCommonUtilsTest, Base64MatchesRFC4648) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
      {"ab", "YWI="},   {"\xFF\xFE\x80", "//6A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.encoded, base64_encode(c.text).getUTF8String()) << c.text;
}

TEST(URLCommonUtilsTest, MD5MatchesRFC1321) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.digest, MD5(CXString(c.text)).getUTF8String()) << c.text;
}

TEST(URLCommonUtilsTest, HexDigits) {
  const char bytes[16] = {0x00, 0x01, 0x0F, 0x10, 0x7F, char(0x80), char(0xAB), char(0xFF),
                          0x12, 0x34, 0x56, 0x78, char(0x9A), char(0xBC), char(0xDE), char(0xF0)};
  char out[40];
  std::memset(out, 'x', sizeof out);
  toHex(bytes, out);
  EXPECT_STREQ("00010f107f80abff123456789abcdef0", out);

  for (int c = 0; c < 256; ++c) {
    unsigned char value = 0xEE;
    const int expected = std::isxdigit(c) ? 1 : 0;
    EXPECT_EQ(expected, getHexVal(char(c), &value)) << c;
    if (expected) {
      EXPECT_EQ(std::stoi(std::string(1, char(c)), nullptr, 16), value) << c;
    }
  }
}

TEST(URLCommonUtilsTest, CRC32CheckValueAndRunningForm) {
  EXPECT_EQ(0xCBF43926u, CRC32("123456789", 9));
  EXPECT_EQ(0u, CRC32("", 0));
  // Pieces continued by the running form give the checksum of the whole.
  u32 running = 0xFFFFFFFFu;
  running = CRC32(running, "1234", 4);
  running = CRC32(running, "56789", 5);
  EXPECT_EQ(0xCBF43926u, ~running);
}

TEST(URLCommonUtilsTest, CreateTimeReadsLocalCalendarFields) {
  const struct {
    int year;
    int fullYear;
  } cases[] = {{2024, 2024}, {24, 2024}, {69, 2069}, {70, 1970}, {99, 1999}, {1999, 1999}};
  for (const auto& c : cases) {
    const unsigned seconds = createTime(c.year, 7, 14, 13, 45, 30);
    struct tm local = {};
    ASSERT_EQ(1, oiuTimeToTM(seconds, &local)) << c.year;
    EXPECT_EQ(c.fullYear - 1900, local.tm_year) << c.year;
    EXPECT_EQ(6, local.tm_mon);
    EXPECT_EQ(14, local.tm_mday);
    EXPECT_EQ(13, local.tm_hour);
    EXPECT_EQ(45, local.tm_min);
    EXPECT_EQ(30, local.tm_sec);
  }
}

TEST(URLCommonUtilsTest, FormattingIsBoundedAt4096Bytes) {
  CXString out("old");
  EXPECT_EQ(1, XSprintf(out, "%s %d %05.1f", "abc", -3, 2.25));
  EXPECT_EQ("abc -3 002.2", out.getUTF8String());
  const std::string longText(5000, 'z');
  EXPECT_EQ(1, XSprintf(out, "<%s>", longText.c_str()));
  EXPECT_EQ("<" + std::string(4094, 'z'), out.getUTF8String());
}

}  // namespace
