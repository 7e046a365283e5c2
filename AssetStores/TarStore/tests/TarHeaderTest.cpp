// The TAR header reader on bytes alone: numeric fields in octal text and
// base-256, the checksum in its unsigned and signed sums, paths from the
// name and the ustar prefix, and paths kept inside the archive.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TarHeader.h"

namespace tar_header_test {

// Each field's length is part of the case: strings given a count carry their NULs, while the plain
// literals end at their last digit and so test a field without a terminator. In the base-256 case
// the 2 lies four bytes above the last, so it weighs 2 * 2^32, and the final 1 makes 0x200000001.
// Thirty octal sevens need 90 bits and must fail.
TEST(TarNumber, ReadsOctalTextAndBase256) {
  const struct {
    const char* what;
    std::string field;
    bool read;
    u64 value;
  } cases[] = {
      {"zero-padded, NUL-ended", std::string("0000644\0", 8), true, 0644},
      {"blanks in front", std::string("  755 \0\0", 8), true, 0755},
      {"all zeros", std::string("00000000000\0", 12), true, 0},
      {"empty", std::string(12, '\0'), true, 0},
      {"stops at a byte not octal", "00017x77777", true, 017},
      {"eleven digits", "77777777777", true, 077777777777ull},
      {"base-256", std::string("\x80\0\0\0\0\0\0\x02\0\0\0\x01", 12), true, 0x200000001ull},
      {"base-256 too wide", std::string("\x80\x01\0\0\0\0\0\0\0\0\0\0", 12), false, 0},
      {"base-256 negative", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12), false, 0},
      {"octal overflowing 64 bits", std::string(30, '7'), false, 0},
  };
  for (const auto& c : cases) {
    // No case expects 12345, so a reader that reports success without storing a value fails here.
    u64 value = 12345;
    EXPECT_EQ(c.read, tarReadNumber(reinterpret_cast<const u8*>(c.field.data()), u32(c.field.size()), &value))
        << c.what;
    if (c.read) {
      EXPECT_EQ(c.value, value) << c.what;
    }
  }
}

// The checksum field stays zero; a test that needs a valid one calls setChecksum last, since any
// later change to the header alters the sum.
tTarHeader headerWith(const std::string& name, const std::string& prefix, bool ustar) {
  tTarHeader header = {};
  std::memcpy(header.bytes, name.data(), std::min<size_t>(name.size(), 100));
  std::memcpy(header.bytes + 100, "0000644", 8);
  // The literal is split because "\000" would be read as one octal escape, losing the two version
  // digits.
  if (ustar) std::memcpy(header.bytes + 257, "ustar\0" "00", 8);
  // Written even without the magic, so that tests can show the prefix being ignored.
  std::memcpy(header.bytes + 345, prefix.data(), std::min<size_t>(prefix.size(), 155));
  header.bytes[156] = '0';
  return header;
}

// Six octal digits, the NUL from snprintf and a blank fill the eight bytes at 148.
void setChecksum(tTarHeader* header, unsigned sum) {
  char field[9];
  std::snprintf(field, sizeof field, "%06o", sum);
  std::memcpy(header->bytes + 148, field, 7);
  header->bytes[155] = ' ';
}

TEST(TarChecksum, MatchesTheUnsignedOrTheSignedSum) {
  // Byte 0xE9 counts as 233 unsigned but -23 signed, so the two sums differ by 256; with ASCII
  // alone they would be equal.
  tTarHeader header = headerWith(std::string("caf\xE9", 4), "", true);
  // The checksum field counts as eight blanks, 8 * 32 = 256, which is why the loop skips it.
  unsigned unsignedSum = 256, signedSum = 256;
  for (unsigned i = 0; i < kTarBlockSize; ++i) {
    if (i >= 148 && i < 156) continue;
    unsignedSum += header.bytes[i];
    signedSum += unsigned(int(static_cast<signed char>(header.bytes[i])));
  }
  setChecksum(&header, unsignedSum);
  EXPECT_TRUE(tarChecksumMatches(header));
  EXPECT_TRUE(tarIsArchiveHeader(header));
  setChecksum(&header, signedSum);
  EXPECT_TRUE(tarChecksumMatches(header));
  setChecksum(&header, unsignedSum + 1);
  EXPECT_FALSE(tarChecksumMatches(header));
  EXPECT_FALSE(tarIsArchiveHeader(header));
}

TEST(TarPath, JoinsTheUstarPrefixAndName) {
  EXPECT_EQ("docs/a.txt", tarPathFromHeader(headerWith("a.txt", "docs", true)));
  EXPECT_EQ("a.txt", tarPathFromHeader(headerWith("a.txt", "docs", false)));
  EXPECT_EQ("a.txt", tarPathFromHeader(headerWith("a.txt", "", true)));
  // GNU's magic: the field holds times, no prefix.
  tTarHeader gnu = headerWith("a.txt", "14513312341", false);
  // Five letters, two blanks and the literal's NUL: eight bytes that differ from the ustar magic
  // from the sixth on.
  std::memcpy(gnu.bytes + 257, "ustar  ", 8);
  EXPECT_EQ("a.txt", tarPathFromHeader(gnu));
  // A name that fills its field has no NUL of its own.
  EXPECT_EQ(std::string(100, 'n'), tarPathFromHeader(headerWith(std::string(120, 'n'), "", false)));
}

// A component that is exactly ".." refuses the whole path, even in "a/..", which would not leave
// the archive.
TEST(TarPath, KeepsPathsInsideTheArchive) {
  const struct {
    const char* path;
    bool kept;
    const char* relative;
  } cases[] = {
      {"a/b.txt", true, "a/b.txt"},
      {"./a/b.txt", true, "a/b.txt"},
      {"/etc/passwd", true, "etc/passwd"},
      {"//./x", true, "x"},
      {"..", false, ""},
      {"../x", false, ""},
      {"a/../../x", false, ""},
      {"a/..", false, ""},
      {"a/..b/c", true, "a/..b/c"},
      {"...", true, "..."},
  };
  for (const auto& c : cases) {
    std::string relative = "<unset>";
    EXPECT_EQ(c.kept, tarContainedPath(c.path, &relative)) << c.path;
    if (c.kept) {
      EXPECT_EQ(c.relative, relative) << c.path;
    }
  }
}

}  // namespace tar_header_test
