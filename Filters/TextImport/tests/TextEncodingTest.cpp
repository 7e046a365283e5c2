// The byte-order marks that tell a text file's encoding, over memory
// streams: every mark, marks cut short, and streams that fail.

#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

#include "TestStreams.h"

namespace text_encoding_test {

TEST(StreamEncoding, TheFirstMatchingMarkWins) {
  struct tCase {
    std::string bytes;
    tTextEncoding encoding;
  };
  // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one must win
  // where both fit: FF FE 00 00 is UTF-32LE, while FF FE 41 00 and the three bytes FF FE 00 are
  // UTF-16LE. Literals with zero bytes carry their length, as a bare literal would end at the
  // first zero.
  const tCase cases[] = {
      {std::string("\xFF\xFE\x00\x00", 4), kTextEncodingUTF32LE},
      {std::string("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), kTextEncodingUTF32LE},
      {"\xFE\xFF", kTextEncodingUTF16BE},
      {std::string("\xFE\xFF\x00\x41", 4), kTextEncodingUTF16BE},
      {std::string("\xFF\xFE\x41\x00", 4), kTextEncodingUTF16LE},
      {std::string("\xFF\xFE\x00", 3), kTextEncodingUTF16LE},
      {"\xEF\xBB\xBF", kTextEncodingUTF8},
      {"\xEF\xBB\xBFtext", kTextEncodingUTF8},
      {"\xEF\xBB", kTextEncodingNone},
      {std::string("\x00\x00\xFE\xFF", 4), kTextEncodingUTF32BE},
      {std::string("\x00\x00\xFE", 3), kTextEncodingNone},
      {"ab", kTextEncodingNone},
      {"a", kTextEncodingNone},
      {"", kTextEncodingNone},
      {"\xFE", kTextEncodingNone},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    MemoryStream stream;
    stream.bytes = c.bytes;
    // Preset so that a call which leaves the output alone shows. Finding no mark, even in an empty
    // stream, still returns 1.
    tTextEncoding encoding = 99;
    EXPECT_EQ(1, getStreamEncoding(&stream, &encoding));
    EXPECT_EQ(c.encoding, encoding);
  }
}

TEST(StreamEncoding, AStreamThatCannotBeReadFails) {
  // Slot 1 is getSize, 4 setPos, 6 read.
  for (const int failing : {1, 4, 6}) {
    SCOPED_TRACE(failing);
    MemoryStream stream;
    stream.bytes = "\xFE\xFFtext";
    stream.failAt = failing;
    tTextEncoding encoding = 99;
    EXPECT_EQ(0, getStreamEncoding(&stream, &encoding));
    // Failure is told by the result 0, and the preset 99 must still be overwritten.
    EXPECT_EQ(kTextEncodingNone, encoding);
  }
  tTextEncoding encoding = 99;
  EXPECT_EQ(0, getStreamEncoding(nullptr, &encoding));
}

}  // namespace text_encoding_test
