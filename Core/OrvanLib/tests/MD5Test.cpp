/*
 * Checks the one-call and the stepwise MD5 functions. MD5String is held against known digests, and
 * its result is then the expected value for MD5Init, MD5Update, MD5Final and MD5Print over the
 * same input.
 */
#include "MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MD5, TheTestSuiteOfRFC1321) {
  const struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The 16 digest bytes print as 32 hex digits and a terminator. The buffer starts full of
    // non-zero bytes, so the terminator has to come from MD5String.
    char printed[33];
    std::memset(printed, 'x', sizeof printed);
    MD5String(printed, c.input, int(std::strlen(c.input)));
    EXPECT_STREQ(c.digest, printed);
  }
}

TEST(MD5, PiecesOfAnyLengthGiveTheDigestOfTheWhole) {
  std::string input;
  for (int i = 0; i < 300; ++i) input += char('a' + i % 26);
  char whole[33];
  MD5String(whole, input.data(), int(input.size()));
  // MD5 works on 64-byte blocks, so the lengths around 64 leave a block short, exactly full or
  // overrun by one byte. With 200, the 300 bytes arrive as 200 and then 100.
  for (size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(piece);
    tMD5Context context;
    MD5Init(&context);
    for (size_t at = 0; at < input.size(); at += piece) {
      MD5Update(&context, input.data() + at, int(std::min(piece, input.size() - at)));
    }
    MD5Update(&context, "ignored", 0);
    unsigned char digest[16];
    MD5Final(digest, &context);
    char printed[33];
    MD5Print(printed, digest);
    EXPECT_STREQ(whole, printed);
    EXPECT_EQ(0u, context.count[0]);  // cleared
  }
}

}  // namespace
