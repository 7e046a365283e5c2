// The video readers' reading primitives over memory streams written by the
// tests: byte orders, moves, checks and reads past the end as one table;
// the EBML integers from streams and memory, decimal fields, extended
// floats, and the buffer operations and comparisons.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BytesAsset.h"
#include "CInterfacePtr.h"
#include "DataReading.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"

namespace {

// A memory stream holding `bytes`, positioned at `position`.
CInterfacePtr<IDataStream> streamOf(const std::string& bytes, u64 position = 0) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  // Writing leaves the position behind the last byte, so the stream has to be moved back before a
  // test can read from it.
  EXPECT_EQ(kcomSuccess, stream->setPos(position));
  return stream;
}

u64 positionOf(IDataStream* stream) {
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, stream->getPos(&position));
  return position;
}

const u8* bytesOf(const char* text) { return reinterpret_cast<const u8*>(text); }

// A read that writes its value into a 64-bit output initialised to a
// marker, so that an untouched output shows.
typedef std::function<int(IDataStream*, int64 move, int flag, u64* out)> tRead;

// Wraps a typed reading function so that widths from 16 to 64 bits fit in one table. The value
// starts from the caller's marker and is copied back even after a failure, so an output the
// function left alone comes out as the marker again.
template <class Value>
tRead reader(int (*read)(IDataStream*, int64, Value*, int)) {
  return [read](IDataStream* stream, int64 move, int flag, u64* out) {
    Value value = Value(*out);
    const int ok = read(stream, move, &value, flag);
    *out = value;
    return ok;
  };
}

// Must fit in 16 bits: reader<u16> passes it through a u16, and a wider marker would come back cut
// short and look like a changed output.
constexpr u64 kUntouched = 0xEEEE;

TEST(DataReading, SeekThenReadTakesBothByteOrdersAndLeavesTheOutputOnFailure) {
  const tRead read16 = reader<u16>(CDataReading::moveReadAndSwap16);
  const tRead read24 = reader<u32>(CDataReading::moveReadAndSwap24);
  const tRead read32 = reader<u32>(CDataReading::moveReadAndSwap32);
  const tRead read64 = reader<u64>(CDataReading::moveReadAndSwap64);
  const struct {
    const char* what;
    tRead read;
    std::string bytes;
    u64 start;
    int64 move;
    // The flag does not mean the same for all widths. Set, it reads 16, 32 and 64 bits most
    // significant byte first, but 24 bits least significant first: 12 34 56 gives 0x563412.
    int flag;
    int ok;
    u64 expected;
    // Compared only for reads that succeed; the position after a failed read is not checked.
    u64 endPosition;
  } cases[] = {
      {"24 bits, set: least significant first", read24, "\x12\x34\x56", 0, 0, 1, 1, 0x563412, 3},
      {"24 bits, clear: most significant first", read24, "\x12\x34\x56", 0, 0, 0, 1, 0x123456, 3},
      {"16 bits, set: most significant first", read16, "\x12\x34", 0, 0, 1, 1, 0x1234, 2},
      {"16 bits, clear: least significant first", read16, "\x12\x34", 0, 0, 0, 1, 0x3412, 2},
      {"32 bits, set", read32, "\x01\x02\x03\x04", 0, 0, 1, 1, 0x01020304, 4},
      {"32 bits, clear", read32, "\x01\x02\x03\x04", 0, 0, 0, 1, 0x04030201, 4},
      {"64 bits, set", read64, "\x01\x02\x03\x04\x05\x06\x07\x08", 0, 0, 1, 1, 0x0102030405060708, 8},
      {"64 bits, clear", read64, "\x01\x02\x03\x04\x05\x06\x07\x08", 0, 0, 0, 1, 0x0807060504030201, 8},
      {"a move forward first", read16, "\xAA\xBB\x12\x34", 0, 2, 1, 1, 0x1234, 4},
      {"a negative move seeks back first", read16, "\x12\x34\xAA\xBB", 4, -4, 1, 1, 0x1234, 2},
      {"a read past the end", read32, "\x12\x34\x56", 0, 0, 1, 0, kUntouched, 0},
      {"a move past the end", read16, "\x12\x34", 0, 3, 1, 0, kUntouched, 0},
      {"a move before the start", read16, "\x12\x34", 1, -2, 1, 0, kUntouched, 1},
      {"64 bits with 7 left", read64, std::string(7, 'x'), 0, 0, 1, 0, kUntouched, 0},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.what);
    // The move counts from the current position, so the case that starts at 4 and moves by -4
    // reads the first two bytes and ends at 2.
    const CInterfacePtr<IDataStream> stream = streamOf(item.bytes, item.start);
    u64 value = kUntouched;
    EXPECT_EQ(item.ok, item.read(stream, item.move, item.flag, &value));
    EXPECT_EQ(item.expected, value);
    if (item.ok) {
      EXPECT_EQ(item.endPosition, positionOf(stream));
    }
  }
  u16 value = 7;
  // A null stream is answered with 0 and the output stays as it was.
  EXPECT_EQ(0, CDataReading::moveReadAndSwap16(nullptr, 0, &value, 1));
  EXPECT_EQ(7, value);
  // A null output only checks that the bytes are there.
  EXPECT_EQ(1, CDataReading::moveReadAndSwap16(streamOf("\x01\x02"), 0, nullptr, 1));
}

TEST(DataReading, ChecksCompareWhatWasReadWithTheExpectedValueOrPattern) {
  EXPECT_EQ(1, CDataReading::moveReadSwapAndCheck16(streamOf("\x12\x34"), 0, 0x1234, 1));
  // With the flag clear the same two bytes read as 0x3412, so the comparison fails although the
  // read itself worked.
  EXPECT_EQ(0, CDataReading::moveReadSwapAndCheck16(streamOf("\x12\x34"), 0, 0x1234, 0));
  EXPECT_EQ(1, CDataReading::moveReadSwapAndCheck24(streamOf("\x12\x34\x56"), 0, 0x563412, 1));
  EXPECT_EQ(1, CDataReading::moveReadSwapAndCheck32(streamOf("\x1A\x45\xDF\xA3"), 0, 0x1A45DFA3, 1));
  // Three bytes cannot fill a 32-bit value. The expected number is made of just those bytes, so a
  // reader that accepted a short read could match it by mistake.
  EXPECT_EQ(0, CDataReading::moveReadSwapAndCheck32(streamOf("\x1A\x45\xDF"), 0, 0x1A45DF, 1));
  // Eight equal bytes read the same in either order, so this case checks the width and the
  // comparison, not the byte order.
  EXPECT_EQ(1, CDataReading::moveReadSwapAndCheck64(streamOf(std::string(8, '\x01')), 0, 0x0101010101010101, 0));

  u8 buffer[4] = {};
  // The move of 1 skips the 'x'. The bytes read also go to the caller's buffer, and a null buffer
  // or a null pattern makes the check fail.
  EXPECT_EQ(1, CDataReading::moveReadAndCheck8(streamOf("xRIFF"), 1, buffer, bytesOf("RIFF"), 4));
  EXPECT_EQ(0, CDataReading::moveReadAndCheck8(streamOf("RIFX"), 0, buffer, bytesOf("RIFF"), 4));
  EXPECT_EQ(0, CDataReading::moveReadAndCheck8(streamOf("RIFF"), 0, buffer, nullptr, 4));
  EXPECT_EQ(0, CDataReading::moveReadAndCheck8(streamOf("RIFF"), 0, nullptr, bytesOf("RIFF"), 4));
  // A count of 0 is a failure, not an empty success.
  EXPECT_EQ(0, CDataReading::moveAndRead8(streamOf("RIFF"), 0, buffer, 0));
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(0, CDataReading::moveAndRead8(streamOf("abc"), 0, buffer, 4));
  // Only the last byte is checked: a failed read of 4 bytes from a stream of 3 must not write the
  // fourth, while nothing is claimed about the first three.
  EXPECT_EQ(0xEE, buffer[3]);
}

// For both widths a set flag writes the most significant byte first and a clear one the least
// significant. The four writes make 2 + 2 + 4 + 4 = 12 bytes, read back in one piece after a
// return to the start.
TEST(DataReading, WritersPutEitherByteOrder) {
  const CInterfacePtr<IDataStream> stream = streamOf("");
  ASSERT_EQ(1, CDataReading::swapAndWrite16(stream, 0x1234, 1));
  ASSERT_EQ(1, CDataReading::swapAndWrite16(stream, 0x1234, 0));
  ASSERT_EQ(1, CDataReading::swapAndWrite32(stream, 0x01020304, 1));
  ASSERT_EQ(1, CDataReading::swapAndWrite32(stream, 0x01020304, 0));
  std::string bytes(12, '\0');
  ASSERT_EQ(kcomSuccess, stream->setPos(0));
  ASSERT_EQ(kcomSuccess, stream->read(bytes.data(), bytes.size()));
  EXPECT_EQ(std::string("\x12\x34\x34\x12\x01\x02\x03\x04\x04\x03\x02\x01", 12), bytes);
  EXPECT_EQ(0, CDataReading::swapAndWrite32(nullptr, 1, 1));
}

// The position of the first set bit gives the length, and that bit is not part of the value. 0x1A
// is 0001 1010, so the integer has 4 bytes, and without the marker bit 1A 45 DF A3 becomes
// 0x0A45DFA3. In the same way 40 02 is a two-byte 2. A first byte of 0 has no marker and is
// refused.
TEST(DataReading, EbmlIntegersFromAStreamNeedEightBytesAndEndJustAfterThemselves) {
  const struct {
    const char* what;
    // The strings are built with their length, because a plain literal would end at its first zero
    // byte.
    std::string bytes;
    int ok;
    u64 value;
    u32 length;
  } cases[] = {
      {"the EBML identifier", std::string("\x1A\x45\xDF\xA3\x01\x02\x03\x04", 8), 1, 0x0A45DFA3, 4},
      {"one byte", std::string("\x81\x00\x00\x00\x00\x00\x00\x00", 8), 1, 1, 1},
      {"two bytes", std::string("\x40\x02\x00\x00\x00\x00\x00\x00", 8), 1, 2, 2},
      {"eight bytes", std::string("\x01\x00\x00\x00\x00\x00\x01\x00", 8), 1, 0x100, 8},
      {"a first byte 0", std::string(8, '\0'), 0, kUntouched, 0},
      {"fewer than 8 bytes", std::string("\x81\x00\x00\x00\x00\x00\x00", 7), 0, kUntouched, 0},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.what);
    const CInterfacePtr<IDataStream> stream = streamOf(item.bytes + "tail");
    // Only the case's own bytes are readable where that matters.
    const CInterfacePtr<IDataStream> exact = streamOf(item.bytes);
    u64 value = kUntouched;
    u32 length = 0;
    // The 7-byte case needs the stream without "tail", which would otherwise supply the missing
    // eighth byte. That case fails although its integer is a single byte long.
    EXPECT_EQ(item.ok, CDataReading::getVINT(item.bytes.size() < 8 ? exact : stream, &value, &length));
    EXPECT_EQ(item.value, value);
    EXPECT_EQ(item.length, length);
    if (item.ok) {
      // Although eight bytes must be there, the stream ends up right behind the integer: at 1 for
      // the one-byte case.
      EXPECT_EQ(item.length, positionOf(stream));
    }
  }
}

// Unlike the stream version, this one needs only the bytes of the integer itself. The cursor and
// the position must move together, and neither may move on failure.
TEST(DataReading, EbmlIntegersFromMemoryStayWithinTheLimit) {
  const struct {
    const char* what;
    std::vector<u8> bytes;
    u64 limitAfterPosition;
    int ok;
    u64 value;
  } cases[] = {
      {"one byte, room for it", {0x81}, 1, 1, 1},
      {"one byte, no room", {0x81}, 0, 0, kUntouched},
      {"four bytes", {0x1A, 0x45, 0xDF, 0xA3}, 4, 1, 0x0A45DFA3},
      {"four bytes, three of room", {0x1A, 0x45, 0xDF, 0xA3}, 3, 0, kUntouched},
      {"eight bytes", {0x01, 0, 0, 0, 0, 0, 0x01, 0x02}, 8, 1, 0x0102},
      {"a first byte 0", {0x00, 0x81}, 2, 0, kUntouched},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.what);
    std::vector<u8> bytes = item.bytes;
    u8* cursor = bytes.data();
    u64 position = 100, value = kUntouched;
    // The limit is an absolute position, not a count of bytes left. Starting at 100 keeps the two
    // apart: four bytes fit with a limit of 104 and are refused with 103.
    EXPECT_EQ(item.ok, CDataReading::getVINTBuffered(&cursor, 100 + item.limitAfterPosition, &position, &value));
    EXPECT_EQ(item.value, value);
    const u64 moved = item.ok ? item.bytes.size() : 0;
    EXPECT_EQ(100 + moved, position);
    EXPECT_EQ(bytes.data() + moved, cursor);
  }
}

// Every failure must leave the 7 in place. With an end character one more byte is needed, so
// "2007" fails where "2007/" works. Leading zeros are fine, a sign is not a digit, and counts of 0
// and 5 digits are refused.
TEST(DataReading, DecimalFieldsAcceptOnlyDigitsAndTheirEndCharacter) {
  const struct {
    const char* bytes;
    u32 digits;
    int withEnd;
    int ok;
    u32 value;
  } cases[] = {
      {"2007/", 4, 1, 1, 2007}, {"20a7/", 4, 1, 0, 7}, {"2007:", 4, 1, 0, 7}, {"2007", 4, 1, 0, 7},
      {"0042", 4, 0, 1, 42},    {"9", 1, 0, 1, 9},     {"12345", 5, 0, 0, 7}, {"1", 0, 0, 0, 7},
      {"-1", 2, 0, 0, 7},       {"31/", 2, 1, 1, 31},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.bytes);
    u32 value = 7;
    const CInterfacePtr<IDataStream> stream = streamOf(item.bytes);
    const int ok = item.withEnd ? CDataReading::readIntegerWithEndChar(stream, item.digits, '/', &value)
                                : CDataReading::readIntegerWithoutEndChar(stream, item.digits, &value);
    EXPECT_EQ(item.ok, ok);
    EXPECT_EQ(item.value, value);
  }
}

// The first two bytes hold the sign and an exponent offset by 0x3FFF; the other eight are a
// fraction whose top bit counts as 1. For 44100, 0x400E gives 2 to the 15th and 0xAC44, which is
// 44100, stands for 44100 / 32768, so the product is 44100. A zero fraction gives 0 whatever the
// exponent.
TEST(DataReading, ExtendedFloatsGiveSampleRates) {
  const struct {
    const char* what;
    std::string bytes;
    int ok;
    double value;
  } cases[] = {
      {"44100 Hz", std::string("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10), 1, 44100.0},
      {"48000 Hz", std::string("\x40\x0E\xBB\x80\x00\x00\x00\x00\x00\x00", 10), 1, 48000.0},
      {"1.0", std::string("\x3F\xFF\x80\x00\x00\x00\x00\x00\x00\x00", 10), 1, 1.0},
      {"0.5", std::string("\x3F\xFE\x80\x00\x00\x00\x00\x00\x00\x00", 10), 1, 0.5},
      {"-2.0", std::string("\xC0\x00\x80\x00\x00\x00\x00\x00\x00\x00", 10), 1, -2.0},
      {"zero", std::string("\x40\x0E\x00\x00\x00\x00\x00\x00\x00\x00", 10), 1, 0.0},
      {"exponent all ones: untouched", std::string("\x7F\xFF\xAC\x44\x00\x00\x00\x00\x00\x00", 10), 1, -7.0},
      {"nine bytes", std::string("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00", 9), 0, -7.0},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.what);
    double value = -7.0;
    // The 12345 does not act as a move. These streams have at most ten bytes, and the reads still
    // succeed from the first one.
    EXPECT_EQ(item.ok, CDataReading::moveAndReadFloat80(streamOf(item.bytes), 12345, &value));
    EXPECT_DOUBLE_EQ(item.value, value);
  }
}

// Capitals are mapped in the first argument only, so the second must already be in lower case:
// "MPEG" matches "mpeg", but not the other way round.
TEST(DataReading, ComparisonsMapOnlyTheTextsCapitals) {
  EXPECT_EQ(1, CDataReading::isEqualWithoutCap(bytesOf("MPEG"), bytesOf("mpeg"), 4));
  EXPECT_EQ(0, CDataReading::isEqualWithoutCap(bytesOf("mpeg"), bytesOf("MPEG"), 4));
  // These characters lie 0x20 apart, just like capitals and small letters. A comparison that
  // simply set that bit would wrongly call them equal.
  EXPECT_EQ(0, CDataReading::isEqualWithoutCap(bytesOf("[\\]"), bytesOf("{|}"), 3));
  const u16 upper[] = {'H', 'T', 'M', 'L', 0xC4}, lower[] = {'h', 't', 'm', 'l', 0xE4};
  EXPECT_EQ(1, CDataReading::isEqualWithoutCap16(upper, lower, 4));
  // The fifth pair, 0xC4 and 0xE4, is also 0x20 apart but lies outside A to Z, so it is not mapped
  // and the longer comparison fails.
  EXPECT_EQ(0, CDataReading::isEqualWithoutCap16(upper, lower, 5));
  EXPECT_EQ(1, CDataReading::isEqual(bytesOf("abc"), bytesOf("abd"), 2));
  EXPECT_EQ(0, CDataReading::isEqual(bytesOf("abc"), bytesOf("abd"), 3));
  EXPECT_EQ(1, CDataReading::isEqual16(upper, upper, 5));
  EXPECT_EQ(0, CDataReading::isEqual16(upper, lower, 1));
}

// endIndex is the place just behind the match: "ab" is first found at 1 in "xabab", which gives 3.
// A search without a match still succeeds, with found and endIndex both 0. An empty pattern, or
// one longer than the data, is a failed call that leaves both outputs at 7.
TEST(DataReading, FindWordFindsTheFirstMatchUpToTheDatasEnd) {
  const struct {
    const char* pattern;
    const char* data;
    int ok;
    int found;
    u32 endIndex;
  } cases[] = {
      {"moov", "xxxxmoov", 1, 1, 8}, {"moov", "moov", 1, 1, 4}, {"ab", "xabab", 1, 1, 3},
      {"moov", "xxxmoo", 1, 0, 0},   {"moov", "moo", 0, 7, 7},  {"", "data", 0, 7, 7},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(std::string(item.pattern) + " in " + item.data);
    int found = 7;
    u32 endIndex = 7;
    EXPECT_EQ(item.ok, CDataReading::findWord(bytesOf(item.pattern), bytesOf(item.data), u32(strlen(item.pattern)),
                                              u32(strlen(item.data)), &found, &endIndex));
    EXPECT_EQ(item.found, found);
    EXPECT_EQ(item.endIndex, endIndex);
  }
}

TEST(DataReading, BufferOperationsPlaceAndDoubleTheirValues) {
  u8 buffer[9] = {};
  // With the flag set the bytes go in from the least significant end, so a count of 3 stores 08 07
  // 06 and drops the rest of the value.
  ASSERT_EQ(1, CDataReading::setInBuffer(buffer, 0x0102030405060708, 3, 1));
  EXPECT_EQ(std::string("\x08\x07\x06", 3), std::string(reinterpret_cast<char*>(buffer), 3));
  ASSERT_EQ(1, CDataReading::setInBuffer(buffer, 0x0102030405060708, 8, 0));
  EXPECT_EQ(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), std::string(reinterpret_cast<char*>(buffer), 8));
  // Nine bytes would fit in this buffer, but a 64-bit value has only eight, and the count is
  // refused.
  EXPECT_EQ(0, CDataReading::setInBuffer(buffer, 1, 9, 1));
  EXPECT_EQ(0, CDataReading::setInBuffer(buffer, 1, 0, 1));
  EXPECT_EQ(0, CDataReading::setInBuffer(nullptr, 1, 1, 1));

  const u8 plane[] = {10, 20};
  int16_t doubled[8] = {};
  // Each sample is doubled in both directions: a plane 2 wide and 1 high becomes 4 by 2, so the
  // output needs four times as many values as the input.
  ASSERT_EQ(1, CDataReading::setValues(plane, doubled, 2, 1));
  EXPECT_EQ((std::vector<int16_t>{10, 10, 20, 20, 10, 10, 20, 20}), std::vector<int16_t>(doubled, doubled + 8));

  u8** handle = nullptr;
  ASSERT_EQ(1, CDataReading::initializeHandle(&handle, 16));
  ASSERT_TRUE(handle);
  // Looking at the last of the 16 bytes shows that the block is cleared to its end.
  EXPECT_EQ(0, (*handle)[15]);
  EXPECT_EQ(1, CDataReading::deinitializeHandle(&handle));
  EXPECT_FALSE(handle);
  // Disposing sets the handle to null, and a second call on that null still succeeds, so cleanup
  // may run twice.
  EXPECT_EQ(1, CDataReading::deinitializeHandle(&handle));

  int upper = 7, lower = 7;
  // Both outputs are written for a letter, so the 7 left in either would show. They tell which
  // case the letter has, and null may be passed for both when that does not matter.
  EXPECT_EQ(1, CDataReading::isHex('B', &upper, &lower));
  EXPECT_EQ(1, upper);
  EXPECT_EQ(0, lower);
  EXPECT_EQ(1, CDataReading::isHex('f', &upper, &lower));
  EXPECT_EQ(0, upper);
  EXPECT_EQ(1, lower);
  EXPECT_EQ(1, CDataReading::isHex('9', nullptr, nullptr));
  EXPECT_EQ(0, CDataReading::isHex('g', &upper, &lower));
  EXPECT_EQ(0, CDataReading::isHex('G', nullptr, nullptr));
}

// Four bytes are refused though the value needs no more; a fifth must follow. The value is read
// most significant byte first, and a failure leaves the 7 alone.
TEST(DataReading, TheHeaderOfAnAssetNeedsMoreThanFourBytes) {
  const struct {
    std::string bytes;
    int ok;
    u32 value;
  } cases[] = {{"\x1A\x45\xDF\xA3\x01", 1, 0x1A45DFA3}, {"\x1A\x45\xDF\xA3", 0, 7}, {"", 0, 7}};
  for (const auto& item : cases) {
    CBytesAsset asset(item.bytes);
    u32 value = 7;
    EXPECT_EQ(item.ok, CDataReading::getHeader32(&asset, &value)) << item.bytes.size();
    EXPECT_EQ(item.value, value);
  }
  EXPECT_EQ(0, CDataReading::getHeader32(nullptr, nullptr));
}

}  // namespace
