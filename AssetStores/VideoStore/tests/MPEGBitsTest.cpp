// The MPEG bit readers and start-code scans over streams of bytes the tests
// lay out: fields that cross the register's and the buffer's refills, the
// stream positions the readers leave, and scans at the edges of their
// windows and chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MPEGBits.h"
#include "MPEGTestSupport.h"

namespace mpeg_bits_test {

using mpeg_test::CCountedStream;

// Bytes 0, 1, 2, ... (mod 251, so that no run repeats at a power of two).
std::string counting(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = char(i % 251);
  return bytes;
}

// The `n` bits of `bytes` from bit `at`, the oracle of the readers.
u32 bitsAt(const std::string& bytes, u64 at, unsigned n) {
  u32 value = 0;
  for (unsigned i = 0; i < n; ++i, ++at) value = value << 1 | (u8(bytes[at / 8]) >> (7 - at % 8) & 1);
  return value;
}

u64 positionOf(IDataStream* stream) {
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, stream->getPos(&position));
  return position;
}

TEST(MPEGBits, HeaderFieldsCrossTheRegistersRefillAndReleaseUnreadBytes) {
  const std::string bytes = counting(40);
  CCountedStream stream(bytes);
  CMPEGBits bits(&stream);
  u32 value = 0;
  u8 small = 0;
  // 60 bits, then a 32-bit field: 4 bits from the first fill, 28 from the
  // second.
  ASSERT_TRUE(bits.readBits32(&value, 30));
  EXPECT_EQ(bitsAt(bytes, 0, 30), value);
  ASSERT_TRUE(bits.readBits32(&value, 30));
  EXPECT_EQ(bitsAt(bytes, 30, 30), value);
  EXPECT_EQ(8u, positionOf(&stream));
  // A look across the refill takes nothing and leaves the stream.
  ASSERT_TRUE(bits.getBits32(&value, 32));
  EXPECT_EQ(bitsAt(bytes, 60, 32), value);
  EXPECT_EQ(8u, positionOf(&stream));
  ASSERT_TRUE(bits.readBits32(&value, 32));
  EXPECT_EQ(bitsAt(bytes, 60, 32), value);
  EXPECT_EQ(16u, positionOf(&stream));
  ASSERT_TRUE(bits.readBits8(&small, 3));
  EXPECT_EQ(bitsAt(bytes, 92, 3), small);
  // 95 bits taken: the unread 33 bits of the second fill (bytes 8 to 15)
  // hold 4 whole bytes.
  ASSERT_TRUE(bits.releaseHeaderRegister());
  EXPECT_EQ(12u, positionOf(&stream));
  EXPECT_FALSE(bits.readBits8(&small, 9));
}

TEST(MPEGBits, HeaderFieldsFailAtTheStreamsEnd) {
  const std::string bytes = counting(5);
  CCountedStream stream(bytes);
  CMPEGBits bits(&stream);
  u32 value = 0;
  ASSERT_TRUE(bits.readBits32(&value, 32));
  EXPECT_FALSE(bits.readBits32(&value, 9));
  ASSERT_TRUE(bits.readBits32(&value, 8));
  EXPECT_EQ(4u, value);
  EXPECT_FALSE(bits.readBits32(&value, 1));
}

TEST(MPEGBits, NextBitsLookWithoutMoving) {
  CCountedStream stream(std::string("\x00\x00\x01\xB5\x18", 5));
  CMPEGBits bits(&stream);
  const struct {
    unsigned shift;
    u32 expected;
  } cases[] = {{0, 0x1B5}, {8, 1}, {28, 0}};
  for (const auto& c : cases) {
    u32 value = 0;
    ASSERT_TRUE(bits.getNextBits(&value, c.shift));
    EXPECT_EQ(c.expected, value) << c.shift;
    EXPECT_EQ(0u, positionOf(&stream));
  }
  ASSERT_EQ(kcomSuccess, stream.setPos(2));
  u32 value = 0;
  EXPECT_FALSE(bits.getNextBits(&value, 0));
}

TEST(MPEGBits, BufferedFieldsStraddleWordsAndRefills) {
  const std::string bytes = counting(CMPEGBits::kBufferSize + 10);
  CCountedStream stream(bytes);
  CMPEGBits bits(&stream);
  ASSERT_TRUE(bits.prepareBufferedReading());
  EXPECT_EQ(u64(CMPEGBits::kBufferSize), positionOf(&stream));
  u32 value = 0;
  // 20 bits, then 32 across the first two words.
  ASSERT_TRUE(bits.readBufferedBits32(&value, 20));
  ASSERT_TRUE(bits.readBufferedBits32(&value, 32));
  EXPECT_EQ(bitsAt(bytes, 20, 32), value);
  // Up to 12 bits before the buffer's end.
  u64 at = 52;
  const u64 target = CMPEGBits::kBufferSize * 8 - 12;
  while (at < target) {
    const unsigned n = unsigned(std::min<u64>(32, target - at));
    ASSERT_TRUE(bits.readBufferedBits32(&value, n));
    EXPECT_EQ(bitsAt(bytes, at, n), value);
    at += n;
  }
  // A look past the end reads the stream and moves it back.
  ASSERT_TRUE(bits.getBufferedBits32(&value, 32));
  EXPECT_EQ(bitsAt(bytes, at, 32), value);
  EXPECT_EQ(u64(CMPEGBits::kBufferSize), positionOf(&stream));
  u8 small = 0;
  ASSERT_TRUE(bits.getBufferedBits8(&small, 8));
  EXPECT_EQ(bitsAt(bytes, at, 8), small);
  // A field across the refill.
  ASSERT_TRUE(bits.readBufferedBits32(&value, 32));
  EXPECT_EQ(bitsAt(bytes, at, 32), value);
  EXPECT_EQ(u64(CMPEGBits::kBufferSize) + 10, positionOf(&stream));
  at += 32;
  // The rest of the stream, then nothing.
  ASSERT_EQ(bytes.size() * 8, at + 60);
  ASSERT_TRUE(bits.readBufferedBits32(&value, 30));
  ASSERT_TRUE(bits.readBufferedBits32(&value, 30));
  EXPECT_EQ(bitsAt(bytes, at + 30, 30), value);
  EXPECT_FALSE(bits.readBufferedBits8(&small, 1));
  EXPECT_FALSE(bits.getBufferedBits8(&small, 1));
}

TEST(MPEGBits, FieldsOfEveryLengthAgreeAwayFromAndNearTheBuffersEnd) {
  const std::string bytes = counting(CMPEGBits::kBufferSize * 2 + 100);
  CCountedStream stream(bytes);
  CMPEGBits bits(&stream);
  ASSERT_TRUE(bits.prepareBufferedReading());
  unsigned n = 1;
  for (u64 at = 0; at + 32 <= bytes.size() * 8; at += n, n = n % 32 + 1) {
    u32 looked = 0, value = 0;
    unsigned available = 0;
    ASSERT_TRUE(bits.peekBufferedBits(&looked, n, &available)) << at;
    EXPECT_EQ(n, available) << at;
    EXPECT_EQ(bitsAt(bytes, at, n), looked) << at << " " << n;
    if (n % 3) {
      ASSERT_TRUE(bits.readBufferedBits32(&value, n)) << at;
      EXPECT_EQ(looked, value) << at << " " << n;
    } else {
      ASSERT_TRUE(bits.skipBufferedBits(n)) << at;
    }
  }
}

TEST(MPEGBits, LooksPastTheStreamsEndTellWhatIsReal) {
  const std::string bytes = counting(3);
  CCountedStream stream(bytes);
  CMPEGBits bits(&stream);
  ASSERT_TRUE(bits.prepareBufferedReading());
  u32 value = 0;
  unsigned available = 0;
  ASSERT_TRUE(bits.readBufferedBits32(&value, 5));
  ASSERT_TRUE(bits.peekBufferedBits(&value, 32, &available));
  EXPECT_EQ(19u, available);
  EXPECT_EQ(bitsAt(bytes, 5, 19) << 13, value);
  EXPECT_FALSE(bits.getBufferedBits32(&value, 20));
  ASSERT_TRUE(bits.getBufferedBits32(&value, 19));
}

TEST(MPEGBits, StreamsWithoutBytesOrSizeStillRead) {
  CCountedStream empty("");
  CMPEGBits none(&empty);
  EXPECT_FALSE(none.prepareBufferedReading());
  // A stream that cannot tell its size reads what it has.
  CCountedStream sizeless(counting(6));
  sizeless.failAt = 1;
  CMPEGBits bits(&sizeless);
  ASSERT_TRUE(bits.prepareBufferedReading());
  u32 value = 0;
  ASSERT_TRUE(bits.readBufferedBits32(&value, 32));
  ASSERT_TRUE(bits.readBufferedBits32(&value, 16));
  EXPECT_EQ(0x0405u, value);
  EXPECT_FALSE(bits.readBufferedBits32(&value, 1));
}

// `count` bytes of 0xFF with `code` written so that its last byte lies at
// `last`.
std::string withCode(size_t count, u32 code, size_t last) {
  std::string bytes(count, '\xFF');
  for (int i = 0; i < 4; ++i) bytes[last - 3 + i] = char(code >> (24 - 8 * i));
  return bytes;
}

TEST(MPEGBits, CodeValuesAreFoundToTheEndOrWithinTheWindow) {
  const u64 window = CMPEGBits::kScanWindow;
  const struct {
    const char* what;
    size_t size;
    size_t last;
    u64 start;
    int limited;
    int found;
  } cases[] = {
      {"ending at the last byte", 5000, 4999, 0, 0, 1},
      {"ending at the last byte, limited", 5000, 4999, 0, 1, 1},
      {"straddling a chunk", 9000, 4097, 0, 1, 1},
      {"the window's last byte", window + 20, 10 + window - 1, 10, 1, 1},
      {"one byte past the window", window + 20, 10 + window, 10, 1, 0},
      {"one byte past the window, unlimited", window + 20, 10 + window, 10, 0, 1},
      {"behind the start: its first bytes before it", 100, 52, 50, 0, 1},
      {"ending before the start", 100, 49, 50, 0, 0},
  };
  for (const auto& c : cases) {
    CCountedStream stream(withCode(c.size, 0x1B3, c.last));
    CMPEGBits bits(&stream);
    EXPECT_EQ(c.found, bits.findCodeValue(0x1B3, c.start, c.limited)) << c.what;
    if (c.found) {
      EXPECT_EQ(u64(c.last), bits.foundPosition()) << c.what;
      EXPECT_EQ(u64(c.last) + 1, positionOf(&stream)) << c.what;
    }
  }
}

TEST(MPEGBits, CodesBehindZerosAndOnesAreFoundAtEveryChunkOffset) {
  // Near misses before the code: a one, a lone zero, a zero and a one, more
  // zeros than the prefix has.
  const std::string lead = std::string("\x01\x00\x05\x00\x01\x02\x00\x00\x00\x00", 10);
  for (size_t last = CMPEGBits::kBufferSize - 4; last <= CMPEGBits::kBufferSize + 4; ++last) {
    std::string bytes = withCode(last + 40, 0x1B3, last);
    bytes.replace(last - 3 - lead.size(), lead.size(), lead);
    CCountedStream stream(bytes);
    CMPEGBits bits(&stream);
    ASSERT_TRUE(bits.findCodeValue(0x1B3, 0, 0)) << last;
    EXPECT_EQ(u64(last), bits.foundPosition()) << last;
  }
}

TEST(MPEGBits, StartCodeSearchesStopAtPicturesAndGroups) {
  const std::string slice("\x00\x00\x01\x01", 4), sequence("\x00\x00\x01\xB3", 4), group("\x00\x00\x01\xB8", 4),
      picture("\x00\x00\x01\x00", 4), end("\x00\x00\x01\xB7", 4);
  const std::string filler(4094, '\x55');
  const struct {
    const char* what;
    std::string bytes;
    u64 start;
    int found;
    u64 position;
    u32 code;
  } cases[] = {
      {"slices and sequence headers only", sequence + filler + slice + slice + filler + sequence, 0, 0, 0, 0},
      {"a group across a chunk's end", sequence + filler + group + slice, 0, 1, 4 + 4094 + 4, 0x1B8},
      {"a picture", slice + picture, 0, 1, 8, 0x100},
      {"a sequence end", slice + end + picture, 0, 1, 8, 0x1B7},
      {"a picture before the start is passed", picture + slice + slice + end, 1, 1, 16, 0x1B7},
  };
  for (const auto& c : cases) {
    CCountedStream stream(c.bytes);
    CMPEGBits bits(&stream);
    int atEnd = -1;
    u64 position = 0;
    u32 code = 0;
    EXPECT_EQ(c.found, bits.findPositionOfStartCode(c.start, &atEnd, &position, &code)) << c.what;
    EXPECT_EQ(!c.found, atEnd) << c.what;
    if (c.found) {
      EXPECT_EQ(c.position, position) << c.what;
      EXPECT_EQ(c.code, code) << c.what;
    }
  }
}

TEST(MPEGBits, TheNextStartCodeAndTheNextPicture) {
  const std::string bytes = std::string("\x12\x00\x34\x00\x00\x01\xB5\x00\x00\x01\x00\xAB\xCD\xEF\x01\x02", 16);
  CCountedStream stream(bytes);
  CMPEGBits bits(&stream);
  ASSERT_TRUE(bits.findNextStartCode());
  EXPECT_EQ(3u, positionOf(&stream));
  ASSERT_EQ(kcomSuccess, stream.setPos(8));
  u64 word = 0;
  ASSERT_TRUE(bits.findNextPictureAndGetCode(&word));
  EXPECT_EQ(0x00000100ABCDEF01ull, word);
  EXPECT_EQ(15u, positionOf(&stream));
  ASSERT_EQ(kcomSuccess, stream.setPos(15));
  EXPECT_FALSE(bits.findNextStartCode());
  EXPECT_FALSE(bits.findNextPictureAndGetCode(&word));
}

}  // namespace mpeg_bits_test
