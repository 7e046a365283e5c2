// The SWF reader: its bit fields and values, the header of plain and
// compressed movies, the tag loop's bounds, its sources, and broken files,
// all over movies written byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ReaderFixture.h"
#include "TestPaths.h"
#include "format/Movie.h"
#include "format/ReaderValues.h"

namespace {

// The background colour is the tests' probe: a movie sets it in its tags, and the colour left
// after reading tells which tags took effect.
constexpr int kTagSetBackgroundColor = 9;
// Colours are packed as 0xRRGGBBAA. The low byte is FF here because the tag stores no alpha and
// the reader fills in an opaque one.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;

// Writes the red, green and blue bytes, from the top of colour down, and drops its alpha. A colour
// that is to be compared with what the reader returns must therefore end in FF.
Bytes background(uint32_t colour) {
  return swfTag(kTagSetBackgroundColor, {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                                         static_cast<uint8_t>(colour >> 8)});
}

// A reader over bytes the test keeps; every block it logged must be given
// back when it is destroyed.
using SwfReaderTest = SwfReaderFixture;

// The steps of a case share one reader, so each field starts at the bit where the last one ended.
// Each case gets a new reader and starts at a byte's top bit.
TEST_F(SwfReaderTest, BitFieldsReadMostSignificantBitFirst) {
  // Each step reads a field of `width` bits and expects `value`.
  struct Step {
    int width;
    bool isSigned;
    int64_t value;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Step> steps;
  };
  // The third case traced: B3 5C is 10110011 01011100, which splits into 101, then 1001101 across
  // the byte border, then 011100. In the last case the 12-bit field takes the four ones left of FF
  // and eight zeros for the absent byte, which gives 0xF00.
  const Case cases[] = {
      {"zero width reads nothing", {0xA5}, {{0, false, 0}, {8, false, 0xA5}}},
      {"a field within one byte", {0xB3}, {{3, false, 0b101}, {5, false, 0b10011}}},
      {"fields across bytes", {0xB3, 0x5C}, {{3, false, 0b101}, {7, false, 0b1001101}, {6, false, 0b011100}}},
      {"exactly the buffered bits", {0xF0, 0x0F}, {{4, false, 0xF}, {4, false, 0}, {8, false, 0x0F}}},
      {"signed five bits 10000", {0x80}, {{5, true, -16}}},
      {"signed fields", {0xFF, 0x40}, {{4, true, -1}, {4, true, -1}, {3, true, 2}, {5, true, 0}}},
      {"a 32-bit field", {0x80, 0, 0, 1}, {{32, false, 0x80000001}}},
      {"past the end reads zeros", {0xFF}, {{4, false, 0xF}, {12, false, 0xF00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _ddReader* reader = over(c.bytes);
    for (const Step& step : c.steps) {
      // Both kinds are widened to 64 bits before the comparison, so that the unsigned 0x80000001
      // stays positive while signed fields keep their sign.
      const int64_t got = step.isSigned ? readSBits(reader, step.width) : int64_t{readBits(reader, step.width)};
      EXPECT_EQ(got, step.value);
    }
  }
}

TEST_F(SwfReaderTest, ByteValuesAreLittleEndianAndDropPartialBits) {
  // The bytes in order: C0 for the two bits, then 34 12, FE FF, 78 56 34 12, 80, the three of the
  // RGB and the four of the RGBA. That is all 17, so the reads after the colours meet the end of
  // the data.
  _ddReader* reader =
      over({0xC0, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x80, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});
  EXPECT_EQ(readBits(reader, 2), 3u);
  EXPECT_EQ(readUInt16(reader), 0x1234) << "the rest of the first byte is dropped";
  EXPECT_EQ(readSInt16(reader), -2);
  EXPECT_EQ(readUInt32(reader), 0x12345678u);
  EXPECT_EQ(readSInt8(reader), -128);
  // Unlike the integers, colours are stored with the byte that ends up highest first: 10 20 30
  // becomes 0x102030, with FF added as alpha.
  EXPECT_EQ(readRGB(reader), 0x102030FFu);
  EXPECT_EQ(readRGBA(reader), 0x40506070u);
  // At the end a single character reports -1, but an integer reads as 0, which is also a valid
  // value. Only ddReader_isEOF tells the two apart.
  EXPECT_EQ(getChar(reader), -1);
  EXPECT_EQ(readUInt32(reader), 0u);
  EXPECT_TRUE(ddReader_isEOF(reader));
}

TEST_F(SwfReaderTest, DoublesStoreTheirHighHalfFirst) {
  uint64_t bits;
  const double expected = -1234.5;
  // Copying the bytes gives the double's exact bit pattern without any conversion, so the result
  // can be compared for equality.
  std::memcpy(&bits, &expected, sizeof bits);
  Bytes bytes;
  // The upper 32 bits go first although bytes within each half are little-endian. Eight bytes in
  // plain little-endian order would give another number.
  appendU32(bytes, static_cast<uint32_t>(bits >> 32));
  appendU32(bytes, static_cast<uint32_t>(bits));
  EXPECT_EQ(readDouble(over(bytes)), expected);
}

TEST_F(SwfReaderTest, StringsEscapeControlBytesAndEndWithTheData) {
  struct Case {
    std::string bytes;  // as they stand in the data
    std::string text;
    int64_t next;  // the byte after the string; -1: none
  };
  // The strings with a zero byte inside are given their length, since construction from a bare
  // literal would stop at that zero. "a\tb\0z" is 5 bytes: the text, its terminator and the byte
  // that must be read next. The 200 tabs become 400 characters, so the text can be twice as long
  // as its data.
  const Case cases[] = {
      {std::string("a\tb\0z", 5), "a\\tb", 'z'},
      {std::string("line\r\n\0", 7), "line\\r\\n", -1},
      {"cut at the end", "cut at the end", -1},
      {std::string(300, 'x') + std::string(1, '\0'), std::string(300, 'x'), -1},
      {std::string(200, '\t') + std::string(1, '\0'),
       [] {
         std::string s;
         for (int i = 0; i < 200; ++i) s += "\\t";
         return s;
       }(),
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    _ddReader* reader = over(Bytes(c.bytes.begin(), c.bytes.end()));
    char* text = readString(reader);
    // An assertion that stops the test, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text);
    // Shows that the terminator itself was consumed: the next byte is the 'z' after it, or -1
    // where nothing follows.
    EXPECT_EQ(getChar(reader), c.next);
    // The text is a block of the memory list and belongs to the caller, who gives it back here.
    io_->loggedFree(text, io_);
  }
}

TEST_F(SwfReaderTest, BlocksAreCutAtTheEndOfTheData) {
  _ddReader* reader = over({1, 2, 3, 4, 5});
  uint32_t got = 0;
  unsigned char* block = readBlock(reader, 3, &got);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(block[2], 3);
  io_->loggedFree(block, io_);
  // Three of the five bytes are used, so two remain. The count passed out, not the length asked
  // for, tells how much of the block may be used.
  block = readBlock(reader, 0x7FFFFFFF, &got);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(got, 2u) << "a stated length past the data is limited to what remains";
  EXPECT_EQ(block[1], 5);
  io_->loggedFree(block, io_);

  // Filled with nines first, so that the zeros expected in the last two places can only come from
  // the call padding what the data lacks.
  unsigned char buffer[4] = {9, 9, 9, 9};
  reader = over({7, 8});
  readBlockIntoBuffer(reader, 4, buffer);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[1], 8);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[3], 0);
}

TEST_F(SwfReaderTest, RectanglesAreConvertedFromTwips) {
  // 550 x 400 pixels, and a rectangle of negative and odd twips.
  _ddRect r = readRect(over(swfRect(0, 11000, 0, 8000, 15)));
  EXPECT_EQ(r.left, 0);
  // A pixel is 20 twips and 1024 units, so a twip is 51.2 units: 11000 * 51.2 = 563200 = 550 *
  // 1024.
  EXPECT_EQ(r.right, 550 * 1024);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 400 * 1024);
  r = readRect(over(swfRect(-30, 7, -1, 20, 7)));
  // -30 * 51.2 is exactly -1536. The -1 below gives -51.2, which becomes -51, where rounding down
  // would give -52.
  EXPECT_EQ(r.left, -1536);
  EXPECT_EQ(r.right, 358) << "7 twips is 358.4 units, truncated";
  EXPECT_EQ(r.top, -51) << "truncated toward zero";
  EXPECT_EQ(r.bottom, 1024);
}

TEST_F(SwfReaderTest, MatricesTakeTheSecondRotateSkewFirst) {
  // Scale 2.0 and 0.5, rotate-skew 0.25 then -1.0, translation 20 and -40
  // twips.
  const Bytes withAll = SwfBits()
                            .put(1, 1)
                            .put(19, 5)
                            .putSigned(0x20000, 19)
                            .putSigned(0x8000, 19)
                            .put(1, 1)
                            .put(18, 5)
                            .putSigned(0x4000, 18)
                            .putSigned(-0x10000, 18)
                            .put(8, 5)
                            .putSigned(20, 8)
                            .putSigned(-40, 8)
                            .bytes();
  // The field widths are just large enough: 0x20000 needs 18 bits and a sign, hence 19, and
  // -0x10000 fits into 18. The 5-bit number before each pair states its width.
  _ddMatrix m = readMatrix(over(withAll));
  // Going from 16 to 10 fraction bits divides by 64: 0x20000 / 64 = 2048, which is 2.0 with 1024
  // as one.
  EXPECT_EQ(m.a, 2048);
  EXPECT_EQ(m.b, -1024) << "the second rotate-skew value";
  EXPECT_EQ(m.c, 256) << "the first rotate-skew value";
  EXPECT_EQ(m.d, 512);
  // The translation is in twips, not 16.16, and so takes the rectangles' scale: 20 * 51.2 = 1024.
  EXPECT_EQ(m.dx, 1024);
  EXPECT_EQ(m.dy, -2048);

  // Neither scale nor rotation: the identity's linear part.
  m = readMatrix(over(SwfBits().put(0, 1).put(0, 1).put(0, 5).bytes()));
  // Scale and rotation are each left out by a flag bit of 0. The translation has no flag, and its
  // width of 0 stands for no movement.
  EXPECT_TRUE(ddMatrix_equals(m, ddIdentityMatrix));

  // 16.16 values round half up to 22.10: 1/128 of 1/1024 above 1.0 rounds
  // down, half of 1/1024 rounds up.
  m = readMatrix(over(SwfBits()
                          .put(1, 1)
                          .put(18, 5)
                          .putSigned(0x10000 + 1, 18)
                          .putSigned(0x10000 + 32, 18)
                          .put(0, 1)
                          .put(0, 5)
                          .bytes()));
  // 0x10001 / 64 is 1024.02 and gives 1024; 0x10020 / 64 is exactly 1024.5 and gives 1025.
  EXPECT_EQ(m.a, 1024);
  EXPECT_EQ(m.d, 1025);
}

TEST_F(SwfReaderTest, ColourTransformsDefaultWhatTheyLeaveOut) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool withAlpha;
    _ddCXform expected;
  };
  // The first flag announces the additions and the second the multipliers, yet the multipliers'
  // values come first in the data. A multiplier left out is 256, which stands for one, and an
  // addition left out is 0. The last case stores a fourth value, 7, which must not be taken as
  // alpha when withAlpha is false.
  const Case cases[] = {
      {"neither part", SwfBits().put(0, 1).put(0, 1).put(0, 4).bytes(), true, {256, 256, 256, 256, 0, 0, 0, 0}},
      {"multipliers without alpha",
       SwfBits().put(0, 1).put(1, 1).put(10, 4).putSigned(128, 10).putSigned(-256, 10).putSigned(511, 10).bytes(),
       false,
       {128, -256, 511, 256, 0, 0, 0, 0}},
      {"both parts with alpha",
       SwfBits()
           .put(1, 1)
           .put(1, 1)
           .put(9, 4)
           .putSigned(1, 9)
           .putSigned(2, 9)
           .putSigned(3, 9)
           .putSigned(4, 9)
           .putSigned(-5, 9)
           .putSigned(6, 9)
           .putSigned(-7, 9)
           .putSigned(255, 9)
           .bytes(),
       true,
       {1, 2, 3, 4, -5, 6, -7, 255}},
      {"additions without alpha",
       SwfBits()
           .put(1, 1)
           .put(0, 1)
           .put(6, 4)
           .putSigned(-32, 6)
           .putSigned(31, 6)
           .putSigned(0, 6)
           .putSigned(7, 6)
           .bytes(),
       false,
       {256, 256, 256, 256, -32, 31, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const _ddCXform got = readCXform(over(c.bytes), c.withAlpha);
    EXPECT_TRUE(ddCXform_equals(got, c.expected))
        << got.rMult << " " << got.gMult << " " << got.bMult << " " << got.aMult << " " << got.rAdd << " " << got.gAdd
        << " " << got.bAdd << " " << got.aAdd;
  }
}

TEST_F(SwfReaderTest, HeadersOfPlainAndCompressedMoviesReadAlike) {
  struct Case {
    uint8_t fraction, rate;
    float frameRate;
  };
  // The rate is 8.8 fixed point with the fraction byte first: 80 18 is 24 + 128 / 256 = 24.5. All
  // three rates are exact in a float, so they can be compared for equality.
  const Case rates[] = {{0x00, 0x0C, 12.0f}, {0x80, 0x18, 24.5f}, {0x40, 0x00, 0.25f}};
  for (const bool compressed : {false, true}) {
    for (const Case& c : rates) {
      SCOPED_TRACE(std::string(compressed ? "compressed " : "plain ") + std::to_string(c.frameRate));
      SwfHeader header;
      header.version = 8;
      header.rateFraction = c.fraction;
      header.rate = c.rate;
      // Above 255, so that both bytes of the frame count matter.
      header.frames = 321;
      _ddReader* reader = over(swfMovie(header, {background(kRed)}, compressed));
      ASSERT_NE(reader, nullptr);
      ASSERT_EQ(readMovie(reader), 0);
      EXPECT_EQ(reader->version, 8);
      EXPECT_EQ(ddReader_getFrameRate(reader), c.frameRate);
      EXPECT_EQ(reader->frameCount, 321);
      EXPECT_EQ(ddRect_getWidth(reader->frameBounds), 550 * 1024);
      EXPECT_EQ(ddRect_getHeight(reader->frameBounds), 400 * 1024);
      EXPECT_EQ(ddReader_getBackgroundColor(reader), kRed);
      // The header's length counts the eight header bytes; a compressed
      // movie's offsets count from its inflated body.
      const uint32_t bodyLength = static_cast<uint32_t>(data_.size() - 8);
      // After a whole read the offset stands at the end of the inflated body and so gives its
      // size. The size of data_ would not do there, as it holds the deflated bytes.
      EXPECT_EQ(reader->fileLength, compressed ? ddReader_getOffset(reader) : bodyLength + 8);
    }
  }
}

TEST_F(SwfReaderTest, TheTagLoopSkipsAndBoundsEveryTag) {
  // Each movie ends by setting the background; `expected` is the colour it
  // is left with.
  struct Case {
    const char* name;
    std::vector<Bytes> tags;
    uint32_t expected;
  };
  // 2^31 is one more than a signed 32-bit integer can hold.
  Bytes longHugeLength = swfTagHeader(kTagSetBackgroundColor, 0x80000000u, true);
  appendBytes(longHugeLength, {0, 0xFF, 0});
  // States 60 bytes of body where only three follow.
  Bytes bodyPastTheData = swfTagHeader(kTagSetBackgroundColor, 60);
  appendBytes(bodyPastTheData, {0, 0xFF, 0});
  // In the case of seven body bytes the colour takes three, and the loop must skip the other four
  // to find the next header. In the case of the single byte 0x12, green and blue read as zero
  // although the next tag's bytes follow directly, which gives 0x120000FF.
  const Case cases[] = {
      {"unknown code 40 and a code above 62 are skipped",
       {swfTag(40, {1, 2, 3}), swfTag(63, {9}), swfTag(1023, {}), background(kGreen)},
       kGreen},
      {"a long header for a short body", {swfTag(kTagSetBackgroundColor, {0, 0xFF, 0}, true)}, kGreen},
      {"a tag read short still leaves the loop at its declared end",
       {swfTag(kTagSetBackgroundColor, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), background(kGreen)},
       kGreen},
      {"a tag reader cannot read into the next tag",
       {swfTag(kTagSetBackgroundColor, {0x12}), swfTag(40, {0x34, 0x56})},
       0x120000FF},
      {"a DefineShape of broken records is passed over", {swfTag(2, {1, 0, 0xFF}), background(kGreen)}, kGreen},
      {"the End tag ends the movie", {background(kGreen), swfTag(0, {}), background(kRed)}, kGreen},
      {"a long length of 2^31 ends the movie", {background(kGreen), longHugeLength}, kGreen},
      {"a body past the data is cut at its end", {bodyPastTheData}, kGreen},
      {"a header cut after its first byte", {background(kGreen), Bytes{0x40}}, kGreen},
  };
  for (const bool compressed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(compressed ? "compressed: " : "plain: ") + c.name);
      _ddReader* reader = over(swfMovie(SwfHeader(), c.tags, compressed));
      ASSERT_EQ(readMovie(reader), 0);
      EXPECT_EQ(ddReader_getBackgroundColor(reader), c.expected);
    }
  }
}

TEST_F(SwfReaderTest, TheHeadersFileLengthBoundsThePlainMovie) {
  // The bound falls inside the second tag's header: that tag is not read.
  Bytes movie = swfMovie(SwfHeader(), {background(kGreen), background(kRed)});
  SwfHeader header;
  // The movie above is built only to learn its size. The buffer still holds all the bytes, so a
  // reader that went by the buffer's size would end on red.
  header.fileLength = static_cast<uint32_t>(movie.size() - 5);
  _ddReader* reader = over(swfMovie(header, {background(kGreen), background(kRed)}));
  ASSERT_EQ(readMovie(reader), 0);
  EXPECT_EQ(ddReader_getBackgroundColor(reader), kGreen);
}

TEST_F(SwfReaderTest, BrokenFilesAreRefused) {
  const Bytes plain = swfMovie(SwfHeader(), {background(kGreen)});
  const Bytes compressed = swfMovie(SwfHeader(), {background(kGreen)}, true);
  Bytes damaged = compressed;
  // The first eight bytes are the uncompressed header and the next two the zlib header, so this
  // changes the start of the deflate stream itself.
  damaged[10] ^= 0x55;
  damaged[11] ^= 0xAA;
  Bytes tooShort = compressed;
  // The length is little-endian in bytes 4 to 7 and counts the eight header bytes, so 12 leaves
  // room for only 4 bytes of body.
  tooShort[4] = 12;  // a file length smaller than the inflated body
  tooShort[5] = tooShort[6] = tooShort[7] = 0;
  Bytes zeroLength = compressed;
  zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"no bytes", {}},
      {"a wrong signature", {'G', 'W', 'S', 6, 20, 0, 0, 0}},
      {"a lower-case signature", {'f', 'w', 's', 6, 20, 0, 0, 0}},
      {"a signature cut short", {'F', 'W'}},
      {"a header cut in its file length", Bytes(plain.begin(), plain.begin() + 6)},
      {"compressed data damaged", damaged},
      {"compressed data cut short", Bytes(compressed.begin(), compressed.end() - 6)},
      {"compressed without a body", Bytes(compressed.begin(), compressed.begin() + 8)},
      {"a compressed body longer than its file length", tooShort},
      {"a compressed file length of 0", zeroLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused file also falls under the fixture's check: once its reader is destroyed, no logged
    // block may remain.
    EXPECT_EQ(readMovie(over(c.bytes)), -1);
  }
}

TEST_F(SwfReaderTest, APlainMovieCutShortEndsWithItsData) {
  // The last colour has no zero channel, so that a cut anywhere in it
  // shows.
  constexpr uint32_t kLast = 0x336699FF;
  // The 100 bytes of the unknown tag put many of the cuts inside a body that the loop skips.
  const Bytes movie = swfMovie(SwfHeader(), {background(kGreen), swfTag(40, Bytes(100, 7)), background(kLast)});
  // Starts at 8 because a file without its whole fixed header is refused instead of read to its
  // end.
  for (size_t size = 8; size < movie.size(); ++size) {
    SCOPED_TRACE(size);
    _ddReader* reader = over(Bytes(movie.begin(), movie.begin() + static_cast<long>(size)));
    EXPECT_EQ(readMovie(reader), 0);
    // A colour byte that was cut off reads as zero, so losing just the last one gives 0x336600FF.
    // Earlier cuts never reach this tag.
    EXPECT_NE(ddReader_getBackgroundColor(reader), kLast);
  }
}

// The caller's stream of the callback reader: bytes and a position.
struct Stream {
  Bytes bytes;
  size_t at = 0;
  int reads = 0;
};

// Returns the number of bytes copied, which may be less than n and is 0 at the end. The position
// must not lie past the end of bytes, because the remaining size is an unsigned difference.
int streamRead(void* handle, void* buffer, int n) {
  auto* s = static_cast<Stream*>(handle);
  ++s->reads;
  // Delivers little at a time, as a network stream may.
  const size_t count = std::min<size_t>({static_cast<size_t>(n), s->bytes.size() - s->at, 1000});
  std::memcpy(buffer, s->bytes.data() + s->at, count);
  s->at += count;
  return static_cast<int>(count);
}
// The offset counts from the start of the stream, not from the current position.
void streamSetOffset(void* handle, int offset) { static_cast<Stream*>(handle)->at = static_cast<size_t>(offset); }
// True as soon as the last byte has been delivered, unlike feof, which needs a read past the end
// first.
int streamIsEOF(void* handle) {
  auto* s = static_cast<Stream*>(handle);
  return s->at >= s->bytes.size();
}

TEST_F(SwfReaderTest, FilesAndStreamsReadAsBuffersDo) {
  SwfHeader header;
  header.frames = 77;
  // Larger than one loading step, so that the loaded block grows.
  const Bytes movie = swfMovie(header, {swfTag(40, Bytes(200000, 3)), background(kGreen)}, true);
  const Bytes plain = swfMovie(header, {swfTag(40, Bytes(200000, 3)), background(kGreen)});

  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(plain.data(), 1, plain.size(), file);
  // Goes back to the first byte, and is also required by C between writing to a stream and reading
  // from it.
  std::rewind(file);
  _ddReader* reader = dd_newFileReader(file, nullptr, io_);
  // Closed before the movie is read: the reader must have loaded the whole file when it was
  // created.
  std::fclose(file);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readMovie(reader), 0);
  EXPECT_EQ(reader->frameCount, 77);
  EXPECT_EQ(ddReader_getBackgroundColor(reader), kGreen);
  // This local pointer is not the fixture's reader_, so TearDown will not destroy it. Without this
  // call its blocks would still be logged at the end.
  dd_destroyReader(reader);

  // 0 and -1 both mean that the length is unknown and the stream is read to its end.
  for (const int length : {0, -1, static_cast<int>(movie.size()), 100}) {
    SCOPED_TRACE(length);
    // The position starts at 5, so the signature is found only if the reader first moves the
    // stream to offset 0.
    Stream stream{movie, 5};
    reader = dd_newCallbackReader(&stream, length, streamRead, streamSetOffset, streamIsEOF, nullptr, io_);
    ASSERT_NE(reader, nullptr);
    if (length == 100) {
      // The compressed movie matters here: 200000 bytes cannot deflate to as few as 100, so the
      // cut falls inside the zlib data and is an error. A plain movie cut short would still read
      // with 0.
      EXPECT_EQ(readMovie(reader), -1) << "only the stated length is read";
    } else {
      EXPECT_EQ(readMovie(reader), 0);
      EXPECT_EQ(ddReader_getBackgroundColor(reader), kGreen);
    }
    dd_destroyReader(reader);
  }
}

// Each call leaves out something required and must return null, so there is no reader to destroy
// afterwards.
TEST_F(SwfReaderTest, ReadersNeedTheirOperationsAndAMemoryList) {
  Stream stream;
  EXPECT_EQ(dd_newCallbackReader(&stream, 0, nullptr, streamSetOffset, streamIsEOF, nullptr, io_), nullptr);
  EXPECT_EQ(dd_newCallbackReader(&stream, 0, streamRead, nullptr, streamIsEOF, nullptr, io_), nullptr);
  EXPECT_EQ(dd_newCallbackReader(&stream, 0, streamRead, streamSetOffset, nullptr, nullptr, io_), nullptr);
  EXPECT_EQ(dd_newBufferReader(nullptr, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(dd_newFileReader(nullptr, nullptr, io_), nullptr);
}

TEST_F(SwfReaderTest, ConstantPoolsAreFreedWithTheReader) {
  // No movie is read; the reader only serves as the owner of the pools.
  _ddReader* reader = over({});
  for (int pool = 0; pool < 3; ++pool) {
    // The array and its strings come from the reader's own memory list. Adding them hands them
    // over, so the test frees nothing, and TearDown finds any of the nine blocks that destroying
    // the reader left behind.
    auto** strings = static_cast<char**>(io_->loggedMalloc(2 * sizeof(char*), io_));
    strings[0] = io_->loggedStrdup("first", io_);
    strings[1] = io_->loggedStrdup("second", io_);
    ASSERT_EQ(ddReader_addDictionary(reader, strings, 2), 0);
  }
  EXPECT_EQ(reader->nDictionaries, 3);
  EXPECT_STREQ(reader->dictionaries[2].strings[1], "second");
}

// The reader's fuzz seeds (every tag kind the reader decodes) read whole,
// without a message, every block given back.
TEST_F(SwfReaderTest, FuzzInputsReadToTheirEnd) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SWF_READER_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // Stream buffer iterators take the bytes as they are, where formatted reading would skip those
    // that look like white space.
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    _ddReader* reader = over(bytes);
    EXPECT_EQ(readMovie(reader), 0);
    // A read that stopped early could also return 0, so the position must have moved on as well.
    EXPECT_GT(ddReader_getOffset(reader), 20u);
    ++inputs;
  }
  // Without this an empty directory would pass, as the loop would check nothing.
  EXPECT_GE(inputs, 5);
  // Checked once after the loop, for the messages of all inputs together.
  EXPECT_TRUE(playerMemoryLedger().errors.empty());
}

}  // namespace
