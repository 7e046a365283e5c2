// Thumbnail packs (uthThumbnail.h) in real pack objects: what the writer
// stores for each kind of map, the four kinds of data the reader decodes,
// the alpha plane of JPEG thumbnails, and damaged thumbnails.

#include "uthThumbnail.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CPixelMap.h"
#include "FourCharCode.h"
#include "ImageTestSupport.h"
#include "OrvanComponentsTestSupport.h"
#include "PixelMapTestSupport.h"
#include "imaging/upmHelpers.h"
#include "imaging/uthKeptEncodings.h"
#include "ulzLZW.h"
#include "ummBits.h"
#include "upkPack.h"

namespace {

using Bytes = std::vector<u8>;

// Item types as getItemInfo reports them. The writer must store its data as kByte; the tests of
// wrong items use both types to put an item of the wrong kind under a known key.
constexpr u32 kByte = "Byte"_4cc;
constexpr u32 kLong = "Long"_4cc;

// ---- Maps and packs

// A map of the description holding `bytes` (packed rows).
void makeMap(CPixelMap* map, u32 width, u32 height, u32 bits, upmSampleOrder order, int isColor, const Bytes& bytes) {
  // ASSERT needs a function that returns nothing, and on failure it leaves only this helper, not
  // the test that called it.
  ASSERT_EQ(1, map->newPixelMap(width, height, bits, order, upmAlign32, isColor, 0));
  // The map pads its rows to 32 bits while the given bytes are padded to whole bytes, so the
  // source's own row size is passed along. For 37 pixels of 1 bit that is 5 bytes in the source
  // and 8 in the map.
  fillPixelMap(map, bytes, u32(CPixelMap::calculateRowBytes(width, bits, upmAlignByte)));
}

Bytes randomBytes(size_t count, u32 seed, u32 alphabet = 256) {
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
  // run. A small alphabet makes data that compress: 7 gives the values 0 to 6. It must not be 0,
  // as it is the divisor.
  std::mt19937 rng(seed);
  Bytes bytes(count);
  for (u8& b : bytes) b = u8(rng() % alphabet);
  return bytes;
}

// Smooth pixels of `channels` bytes that JPEG keeps close.
Bytes gradient(u32 width, u32 height, u32 channels) {
  Bytes bytes;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // The sum stays below 256 for up to four channels: at most 99 from x, 59 from y and 90 from
      // the channel, 248 together. The cast therefore never wraps and the picture has no hard edge
      // that JPEG would blur.
      for (u32 c = 0; c < channels; ++c) bytes.push_back(u8(x * 100 / width + y * 60 / height + c * 30));
    }
  }
  return bytes;
}

tPackRef store(CPixelMap* map, int highQuality = 1) {
  tPackRef pack;
  // The writer answers 1 for success and hands the new pack out through the pointer. The quality
  // flag is passed through and ends up as an item of the pack.
  EXPECT_EQ(1, uthCompressThumbnail(map, highQuality, &pack));
  return pack;
}

int longItem(IPack* pack, u32 key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

std::string dataOf(IPack* pack) {
  unsigned size = 0, type = 0;
  // The size is asked for first, because getByteArray is given the buffer together with its
  // capacity.
  EXPECT_EQ(kcomSuccess, pack->getItemInfo(kuthKeyData, &type, &size));
  EXPECT_EQ(kByte, type);
  std::string data(size, '\0');
  EXPECT_EQ(kcomSuccess, pack->getByteArray(kuthKeyData, reinterpret_cast<unsigned char*>(data.data()), &size));
  return data;
}

// A thumbnail pack of hand-made data.
struct Items {
  // The values below go into the pack as they are. Compression 0 is raw data, 1 LZW, 2 JPEG and 3
  // PNG; colour is 1 for gray and 2 for colour.
  std::string data;
  int width, height, depth, color, compression;
};

tPackRef thumbnailPack(const Items& items) {
  // Nothing is checked against anything else here, so a test can combine sizes, depths and data
  // that do not belong together. The items go in the order the writer uses.
  tPackRef pack = newPack();
  pack->putByteArray(kuthKeyData, reinterpret_cast<unsigned char*>(const_cast<char*>(items.data.data())),
                     unsigned(items.data.size()));
  pack->putLong(kuthKeyWidth, items.width);
  pack->putLong(kuthKeyHeight, items.height);
  pack->putLong(kuthKeyDepth, items.depth);
  pack->putLong(kuthKeyColor, items.color);
  pack->putLong(kuthKeyQuality, 0);
  pack->putLong(kuthKeyCompression, items.compression);
  return pack;
}

int read(IPack* pack, CPixelMap* map, unsigned maxWidth = 0, unsigned maxHeight = 0, int withAlpha = 0) {
  // By default there are no limits and no alpha: a limit of 0 leaves that side unbounded.
  return uthDecompressThumbnail(pack, maxWidth, maxHeight, withAlpha, map);
}

std::string lzw(const Bytes& input) {
  // Roomy space for the worst case, cut to the real length below. The start is kept in a variable
  // of its own because the compressor gets the address of the destination pointer; the length is
  // the returned end minus that start.
  std::string out(input.size() * 5 + 8, '\0');
  unsigned char* source = const_cast<u8*>(input.data());
  auto* start = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* destination = start;
  out.resize(size_t(ulzCompressLZW(&source, &destination, int(input.size())) - start));
  return out;
}

// ---- JPEG segments and PNG data

// The payloads of the APP5 segments of JPEG data that carry the signature,
// without it.
std::vector<std::string> alphaPieces(const std::string& jpeg) {
  std::vector<std::string> pieces;
  const std::string signature(kuthAlphaSignature, sizeof(kuthAlphaSignature));
  // Starts behind the two bytes of the start-of-image marker and stops at the start of scan
  // (0xDA), since the entropy-coded data behind it are not divided into segments with lengths.
  for (size_t at = 2; at + 4 <= jpeg.size() && u8(jpeg[at + 1]) != 0xDA;) {
    const size_t length = segmentLength(jpeg, at);
    // The segment length counts the marker and the length field, two bytes each, so the payload
    // starts 4 bytes in and is 4 bytes shorter.
    const std::string payload = jpeg.substr(at + 4, length - 4);
    // Other data may use the same marker, so the signature decides. A payload shorter than the
    // signature compares unequal and is passed over.
    if (u8(jpeg[at + 1]) == kuthAlphaMarker && payload.compare(0, signature.size(), signature) == 0) {
      pieces.push_back(payload.substr(signature.size()));
    }
    at += length;
  }
  return pieces;
}

// PNG stores its numbers with the high byte first: 13 becomes 00 00 00 0D.
std::string be32(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

std::string pngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  // The CRC covers the type and the data but not the length in front. An empty IEND chunk is thus
  // 12 bytes: four of length, four of type and four of CRC.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return be32(u32(data.size())) + body + be32(u32(crc));
}

// A PNG of rows of file samples (each row gets filter 0), with further
// chunks (a palette, transparency) before the image data.
std::string pngFile(u32 width, u32 height, u8 depth, u8 colorType, const std::vector<std::string>& rows,
                    const std::string& chunks = "") {
  std::string raw;
  // Adding a character to a string here puts a zero byte before the row: the filter type "none",
  // which PNG expects at the head of each row.
  for (const std::string& row : rows) raw += '\0' + row;
  // compressBound gives the largest size the stream can take; compress then sets the variable to
  // the real one, and the string is cut to it.
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(size);
  // Thirteen bytes: width, height, depth and colour type, then zeros for the compression method,
  // the filter method and no interlacing.
  const std::string header = be32(width) + be32(height) + std::string{char(depth), char(colorType), 0, 0, 0};
  // The signature comes first, the image header next, and further chunks before the image data,
  // because a decoder needs the palette and its transparency before it meets the first index.
  return std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + chunks + pngChunk("IDAT", packed) +
         pngChunk("IEND", "");
}

// An interlaced 8-bit gray PNG of the samples, written by libpng.
std::string interlacedGrayPng(u32 width, u32 height, const Bytes& samples) {
  std::string out;
  // libpng writes this one because an interlaced image is stored in seven passes, while pngFile
  // puts down its rows once from top to bottom.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (u32 y = 0; y < height; ++y) rows.push_back(const_cast<u8*>(samples.data()) + y * width);
  // Given the whole image, this call runs through the interlace passes itself. The row pointers
  // lead into the caller's samples, which libpng reads without changing them.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

class Thumbnails : public OrvanComponentsTest {};

// ---- Writing

TEST_F(Thumbnails, BlackAndWhiteGrayIsStoredAsOneBitLZWAndTheMapStaysEightBits) {
  CPixelMap map;
  // Two rows of 12 pixels. In the first, 0 255 255 0 0 255 0 255 becomes 0110 0101, or 0x65, and 0
  // 0 255 255 becomes 0011 with four bits of padding, or 0x30. The second row gives 0x8B and 0x10
  // in the same way.
  const Bytes pixels = {0, 255, 255, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255};
  makeMap(&map, 12, 2, 8, upmOrderByte, 0, pixels);
  tPackRef pack = store(&map);

  EXPECT_EQ(1, longItem(pack, kuthKeyDepth));
  EXPECT_EQ(1, longItem(pack, kuthKeyCompression));
  EXPECT_EQ(1, longItem(pack, kuthKeyColor));
  EXPECT_EQ(12, longItem(pack, kuthKeyWidth));
  EXPECT_EQ(2, longItem(pack, kuthKeyHeight));
  // The reduction to one bit must happen beside the caller's map: its description and its pixels
  // are the same after the call.
  EXPECT_EQ(8u, map.bitsPerPixel);
  EXPECT_EQ(upmOrderByte, map.sampleOrder);
  EXPECT_EQ(0, map.isColor);
  EXPECT_EQ(pixels, pixelBytes(&map));

  CPixelMap back;
  ASSERT_EQ(1, read(pack, &back));
  EXPECT_EQ(1u, back.bitsPerPixel);
  // Set bits are black (255).
  EXPECT_EQ((Bytes{0x65, 0x30, 0x8B, 0x10}), pixelBytes(&back));
}

TEST_F(Thumbnails, ItemsFollowTheWritersOrder) {
  CPixelMap map;
  makeMap(&map, 8, 8, 24, upmOrderRGB, 1, gradient(8, 8, 3));
  tPackRef pack = store(&map, 0);
  // The order of the items in the pack is part of what is tested, so a new item in the writer, or
  // a moved one, needs a change here as well.
  const u32 expected[] = {kuthKeyData,  kuthKeyWidth,   kuthKeyHeight,     kuthKeyDepth,
                          kuthKeyColor, kuthKeyQuality, kuthKeyCompression};
  unsigned count = 0;
  pack->countItems(&count);
  ASSERT_EQ(7u, count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    pack->getIndKey(i, &key);
    EXPECT_EQ(expected[i], key) << i;
  }
  EXPECT_EQ(0, longItem(pack, kuthKeyQuality));
  EXPECT_EQ(1, longItem(store(&map, 1), kuthKeyQuality));
}

TEST_F(Thumbnails, KindDepthAndColourFollowTheMap) {
  // The writer picks the smallest form that keeps the gray values. Gray 170 is twice 85, one of
  // the four even levels 0, 85, 170 and 255, so 2 bits suffice; gray 100 is not and stays at 8.
  // RGB pixels with three equal samples are stored as gray. Alpha does not count in the depth, so
  // 32 bits give 24 or 8.
  const struct Case {
    const char* name;
    u32 bits;
    upmSampleOrder order;
    int isColor;
    Bytes pixel;  // every pixel of the 4 x 4 map (one byte of a row below 8 bits)
    int depth, color, compression;
  } cases[] = {
      {"four grays", 8, upmOrderByte, 0, {170}, 2, 1, 1},
      {"4 bits", 4, upmOrderBits, 0, {0x5A}, 4, 1, 1},
      {"8-bit colour", 8, upmOrderByte, 1, {17}, 8, 2, 1},
      {"8-bit gray", 8, upmOrderByte, 0, {100}, 8, 1, 2},
      {"16-bit gray and alpha", 16, upmOrder16, 0, {100, 200}, 8, 1, 2},
      {"24-bit colour", 24, upmOrderRGB, 1, {10, 20, 30}, 24, 2, 2},
      {"24-bit gray", 24, upmOrderRGB, 1, {77, 77, 77}, 8, 1, 2},
      {"32-bit colour", 32, upmOrderRGBA, 1, {10, 20, 30, 40}, 24, 2, 2},
      {"32-bit gray", 32, upmOrderRGBA, 1, {90, 90, 90, 40}, 8, 1, 2},
      {"CMYK", 32, upmOrderCMYK, 1, {10, 10, 10, 10}, 24, 2, 2},
      {"40 bits", 40, upmOrder40, 1, {1, 2, 3, 4, 5}, 40, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPixelMap map;
    const u32 rowBytes = u32(CPixelMap::calculateRowBytes(4, c.bits, upmAlignByte));
    // Below 8 bits the given value is a byte of a row, not a pixel: 4 pixels of 4 bits take 2
    // bytes a row, so 8 copies fill the map. From 8 bits on, 16 copies are the 4 x 4 pixels.
    makeMap(&map, 4, 4, c.bits, c.order, c.isColor, repeated(c.pixel, c.bits < 8 ? 4 * rowBytes : 16));
    const Bytes before = pixelBytes(&map);
    tPackRef pack = store(&map);
    EXPECT_EQ(c.depth, longItem(pack, kuthKeyDepth));
    EXPECT_EQ(c.color, longItem(pack, kuthKeyColor));
    EXPECT_EQ(c.compression, longItem(pack, kuthKeyCompression));
    EXPECT_EQ(c.bits, map.bitsPerPixel);
    EXPECT_EQ(c.order, map.sampleOrder);
    EXPECT_EQ(before, pixelBytes(&map));
  }
}

TEST_F(Thumbnails, LZWKindsRoundTripExactly) {
  const struct Case {
    u32 bits;
    upmSampleOrder order;
    int isColor;
  } cases[] = {
      {1, upmOrderBits, 0}, {2, upmOrderBits, 0}, {4, upmOrderBits, 0}, {8, upmOrderByte, 1}, {40, upmOrder40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    CPixelMap map;
    // An odd width leaves the last byte of a row partly used at the small depths: 37 pixels take 5
    // bytes at 1 bit, 10 at 2 bits and 19 at 4 bits, with 3, 6 and 4 bits to spare.
    const u32 width = 37, height = 23;
    const u32 rowBytes = u32(CPixelMap::calculateRowBytes(width, c.bits, upmAlignByte));
    makeMap(&map, width, height, c.bits, c.order, c.isColor, randomBytes(rowBytes * height, c.bits, 7));
    tPackRef pack = store(&map);
    EXPECT_EQ(upmAlignByte, map.alignment);  // left byte-aligned
    CPixelMap back;
    ASSERT_EQ(1, read(pack, &back, 5, 5));  // limits matter only for JPEG
    EXPECT_EQ(width, back.width);
    EXPECT_EQ(height, back.height);
    EXPECT_EQ(c.bits, back.bitsPerPixel);
    EXPECT_EQ(c.order, back.sampleOrder);
    EXPECT_EQ(c.isColor, back.isColor);
    EXPECT_EQ(pixelBytes(&map), pixelBytes(&back));
  }
}

TEST_F(Thumbnails, JPEGKindsReadBackCloseToTheMap) {
  const u32 width = 40, height = 24;
  const struct Case {
    u32 bits;
    upmSampleOrder order;
    int isColor;
    u32 channels;
    u32 readBits;
  } cases[] = {{8, upmOrderByte, 0, 1, 8}, {24, upmOrderRGB, 1, 3, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    CPixelMap map;
    makeMap(&map, width, height, c.bits, c.order, c.isColor, gradient(width, height, c.channels));
    CPixelMap back;
    ASSERT_EQ(1, read(store(&map), &back));
    EXPECT_EQ(c.readBits, back.bitsPerPixel);
    const Bytes a = pixelBytes(&map), b = pixelBytes(&back);
    // JPEG loses detail, so samples may differ by up to 12; the smooth gradient keeps the real
    // difference small.
    EXPECT_TRUE(bytesNear(std::string(a.begin(), a.end()), std::string(b.begin(), b.end()), 12));
  }
}

// ---- Maps met again

// The writer keeps the packs of the latest maps: a map met again gets a
// copy of its pack of its own, and a map changed in one pixel or asked at
// the other quality is encoded anew.
TEST_F(Thumbnails, AMapMetAgainGetsACopyOfItsPackAndAChangedOneItsOwn) {
  const u32 width = 40, height = 24;
  CPixelMap map;
  makeMap(&map, width, height, 24, upmOrderRGB, 1, gradient(width, height, 3));
  // Both calls see the same pixels and the same quality, so the data must be equal, yet the packs
  // must be two objects.
  tPackRef first = store(&map), again = store(&map);
  EXPECT_NE(static_cast<IPack*>(first), static_cast<IPack*>(again));
  EXPECT_EQ(dataOf(first), dataOf(again));
  // Spoils the second pack on purpose. The next call must still report a width of 40, which shows
  // that a pack handed out does not share its items with the one that is kept.
  ASSERT_EQ(kcomSuccess, again->putLong(kuthKeyWidth, 1));
  EXPECT_EQ(int(width), longItem(store(&map), kuthKeyWidth));

  tPackRef lower = store(&map, 0);
  EXPECT_EQ(0, longItem(lower, kuthKeyQuality));
  EXPECT_NE(dataOf(first), dataOf(lower));

  {
    // The lock lives in a block of its own so that it is gone before the map is stored again. The
    // blackened square covers x and y from 8 to 15, exactly one 8 x 8 block of samples.
    upmPixelsLocked pixels(&map);
    for (u32 y = 8; y < 16; ++y) std::memset(pixels.row(y) + 8 * 3, 0, 8 * 3);
  }
  tPackRef changed = store(&map);
  EXPECT_NE(dataOf(first), dataOf(changed));
  // The square reads back black from the new pack, not from the first.
  const auto centre = [](IPack* pack) {
    CPixelMap back;
    EXPECT_EQ(1, read(pack, &back));
    const upmPixelsLocked pixels(&back);
    return pixels.base() ? int(pixels.row(12)[12 * 3]) : -1;
  };
  // Pixel (12, 12) lies inside the square. Its first sample was 12 * 100 / 40 + 12 * 60 / 24 = 60
  // and is now 0; the bounds of 40 and 20 leave room for the loss of JPEG.
  EXPECT_LT(centre(changed), 20);
  EXPECT_GT(centre(first), 40);
}

// Threads encoding maps of the same pixels at once each get a pack of
// their own with the same data, whichever of them encoded it.
TEST_F(Thumbnails, ThreadsMeetingOneMapAtOnceGetTheSameData) {
  const u32 width = 48, height = 32;
  constexpr unsigned kThreads = 4, kRounds = 20;
  const Bytes bytes = gradient(width, height, 3);
  std::string expected;
  {
    CPixelMap map;
    makeMap(&map, width, height, 24, upmOrderRGB, 1, bytes);
    expected = dataOf(store(&map));
  }
  // Each thread counts its failures in its own element, so no lock is needed, and the main thread
  // compares the counts once all have been joined.
  std::vector<unsigned> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    // The thread's number is captured by value, because the loop variable moves on while the
    // thread runs.
    threads.emplace_back([&, t] {
      CPixelMap map;
      if (!map.newPixelMap(width, height, 24, upmOrderRGB, upmAlign32, 1, 0)) {
        ++wrong[t];
        return;
      }
      fillPixelMap(&map, bytes, width * 3);
      for (unsigned round = 0; round < kRounds; ++round) {
        tPackRef pack;
        if (!uthCompressThumbnail(&map, 1, &pack) || dataOf(pack) != expected) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<unsigned>(kThreads, 0), wrong);
}

// The reader keeps the maps of the latest packs: a pack read again with
// the same limits and alpha flag reads as it did, one read otherwise or
// another pack reads as its own, and threads reading one pack at once
// each get the same pixels.
TEST_F(Thumbnails, APackReadAgainReadsAsItDidAndOtherReadsAsTheirOwn) {
  const u32 width = 64, height = 48;
  CPixelMap source, other;
  // Two maps of the same size and depth but with different pixels: the size alone cannot tell
  // their packs apart.
  makeMap(&source, width, height, 24, upmOrderRGB, 1, gradient(width, height, 3));
  makeMap(&other, width, height, 24, upmOrderRGB, 1, randomBytes(width * height * 3, 7));
  tPackRef pack = store(&source), otherPack = store(&other);
  // The limits ask for full size, half and a quarter: 64 x 48 becomes 32 x 24 and 16 x 12. The
  // last entry differs from the first in nothing but the alpha flag, and as the picture has no
  // alpha it still reads at 24 bits.
  struct tRead {
    unsigned maxWidth, maxHeight;
    int withAlpha;
    u32 width, bits;
  } const reads[] = {
      {0, 0, 0, width, 24}, {32, 24, 0, width / 2, 24}, {16, 12, 0, width / 4, 24}, {0, 0, 1, width, 24}};
  std::vector<Bytes> first;
  for (const tRead& r : reads) {
    CPixelMap back;
    ASSERT_EQ(1, read(pack, &back, r.maxWidth, r.maxHeight, r.withAlpha));
    EXPECT_EQ(r.width, back.width);
    EXPECT_EQ(r.bits, back.bitsPerPixel);
    first.push_back(pixelBytes(&back));
  }
  // Goes through the reads backwards, with the other pack read in between, so a right answer
  // cannot come from simply repeating the last result. The index is unsigned, hence the test
  // before the decrement: 3, 2, 1, 0, then the end.
  for (size_t at = std::size(reads); at-- > 0;) {
    SCOPED_TRACE(at);
    const tRead& r = reads[at];
    CPixelMap again, theOther;
    ASSERT_EQ(1, read(pack, &again, r.maxWidth, r.maxHeight, r.withAlpha));
    EXPECT_EQ(r.width, again.width);
    EXPECT_EQ(r.bits, again.bitsPerPixel);
    EXPECT_EQ(first[at], pixelBytes(&again));
    ASSERT_EQ(1, read(otherPack, &theOther, r.maxWidth, r.maxHeight, r.withAlpha));
    EXPECT_NE(first[at], pixelBytes(&theOther));
  }

  constexpr unsigned kThreads = 4, kRounds = 20;
  std::vector<unsigned> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned round = 0; round < kRounds; ++round) {
        CPixelMap back;
        // The sum of round and thread number alternates the packs, so in one round half of the
        // threads read each of them. Pixels are compared for the first pack, whose result is known
        // from above; for the other one success is enough.
        if (!uthDecompressThumbnail((round + t) % 2 ? pack : otherPack, 0, 0, 0, &back) ||
            ((round + t) % 2 && pixelBytes(&back) != first[0])) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<unsigned>(kThreads, 0), wrong);
}

// What a kept pack is found by: the map's description, every pixel and the
// quality flag; only the latest are kept, and no large maps.
TEST(ThumbnailKeptEncodings, FoundByDescriptionPixelsAndFlagTheLatestOnly) {
  const u32 width = 16, height = 8;
  CuthKeptEncodings kept;
  const auto keyOf = [](CPixelMap* map, int flag) {
    CuthKeptEncodings::tKey key{};
    EXPECT_TRUE(CuthKeptEncodings::keyOf(map, flag, &key));
    return key;
  };
  tPackRef pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  // The pack needs no picture here; the number under the width key serves as a mark by which
  // copies can be told apart.
  ASSERT_EQ(kcomSuccess, pack->putLong(kuthKeyWidth, 7));
  CPixelMap base;
  makeMap(&base, width, height, 24, upmOrderRGB, 1, gradient(width, height, 3));
  const CuthKeptEncodings::tKey baseKey = keyOf(&base, 1);
  kept.keep(baseKey, pack);
  // Changed after keeping: the lookup below still finds 7, so a copy was taken at the time of
  // keep.
  ASSERT_EQ(kcomSuccess, pack->putLong(kuthKeyWidth, 9));

  tPackRef found;
  ASSERT_EQ(1, kept.find(keyOf(&base, 1), &found));
  EXPECT_EQ(7, longItem(found, kuthKeyWidth));
  // Changed in the found pack: the next lookup gives 7 again, so find hands out a copy as well.
  ASSERT_EQ(kcomSuccess, found->putLong(kuthKeyWidth, 5));
  tPackRef again;
  ASSERT_EQ(1, kept.find(baseKey, &again));
  EXPECT_EQ(7, longItem(again, kuthKeyWidth));

  struct tCase {
    const char* what;
    u32 width, height, bits;
    int flag;
    bool onePixelChanged;
  } const cases[] = {
      {"the other quality", width, height, 24, 0, false},
      {"a pixel changed", width, height, 24, 1, true},
      {"the rows cut otherwise", width / 2, height * 2, 24, 1, false},
      {"another depth", width * 3, height, 8, 1, false},
  };
  // 384 bytes that fit three of the descriptions alike: 16 x 8 and 8 x 16 at 24 bits, and 48 x 8
  // at 8 bits. In the last two cases the key must therefore tell the maps apart by their
  // description, as the bytes are the same.
  const Bytes bytes = gradient(width, height, 3);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes pixels = bytes;
    // Flips the lowest bit of one sample, the blue of the second pixel, which is the smallest
    // change a map can have.
    if (c.onePixelChanged) pixels[5] ^= 1;
    CPixelMap other;
    makeMap(&other, c.width, c.height, c.bits, c.bits == 24 ? upmOrderRGB : upmOrderByte, c.bits == 24, pixels);
    tPackRef none;
    EXPECT_EQ(0, kept.find(keyOf(&other, c.flag), &none));
    EXPECT_EQ(nullptr, static_cast<IPack*>(none));
  }

  // As many new maps as are kept at most, each from its own seed and found right after it is kept.
  // The first map is not looked up during this loop, so it is the oldest by age and by use, and
  // must be gone at the end.
  for (unsigned n = 0; n < CuthKeptEncodings::kMostKept; ++n) {
    CPixelMap later;
    makeMap(&later, width, height, 24, upmOrderRGB, 1, randomBytes(width * height * 3, n + 1));
    kept.keep(keyOf(&later, 1), pack);
    tPackRef latest;
    EXPECT_EQ(1, kept.find(keyOf(&later, 1), &latest));
  }
  tPackRef gone;
  EXPECT_EQ(0, kept.find(baseKey, &gone));

  // 300 x 300 pixels of 3 bytes are 270000 bytes, too many for a key. A map without pixels gets
  // none either, and in both cases the caller learns it from the false result.
  const u32 side = 300;
  CPixelMap large, empty;
  makeMap(&large, side, side, 24, upmOrderRGB, 1, gradient(side, side, 3));
  CuthKeptEncodings::tKey none{};
  EXPECT_FALSE(CuthKeptEncodings::keyOf(&large, 1, &none));
  EXPECT_FALSE(CuthKeptEncodings::keyOf(&empty, 1, &none));
}

// ---- Alpha

TEST_F(Thumbnails, GrayWithAlphaIsAGrayJPEGWithAnAlphaJPEG) {
  const u32 width = 32, height = 16;
  Bytes rgba;
  for (u32 i = 0; i < width * height; ++i) {
    // The gray level changes along the rows and the alpha from row to row, so swapped planes would
    // not pass for each other.
    const u8 level = u8(i % width * 8), alpha = u8(i / width * 16);
    rgba.insert(rgba.end(), {level, level, level, alpha});
  }
  CPixelMap map;
  makeMap(&map, width, height, 32, upmOrderRGBA, 1, rgba);
  tPackRef pack = store(&map);
  EXPECT_EQ(8, longItem(pack, kuthKeyDepth));
  EXPECT_EQ(1, longItem(pack, kuthKeyColor));
  EXPECT_EQ(2, longItem(pack, kuthKeyCompression));
  const std::string jpeg = dataOf(pack);
  ASSERT_EQ(1u, alphaPieces(jpeg).size());
  EXPECT_EQ(u8(kuthAlphaMarker), u8(jpeg[behindJFIF(jpeg) + 1]));  // right behind APP0

  CPixelMap withAlpha;
  ASSERT_EQ(1, read(pack, &withAlpha, 0, 0, 1));
  EXPECT_EQ(16u, withAlpha.bitsPerPixel);
  EXPECT_EQ(0, withAlpha.isColor);
  // Gray is read as an index with 255 for black, so the level is inverted while alpha stays as it
  // is. Pixel 33 has level 8 and alpha 16 and is expected as 247 and 16.
  std::string expected, actual;
  const Bytes got = pixelBytes(&withAlpha);
  for (u32 i = 0; i < width * height; ++i) {
    expected += {char(255 - rgba[4 * i]), char(rgba[4 * i + 3])};  // gray index, alpha
    actual += {char(got[2 * i]), char(got[2 * i + 1])};
  }
  EXPECT_TRUE(bytesNear(expected, actual, 6));

  CPixelMap without;
  ASSERT_EQ(1, read(pack, &without));
  EXPECT_EQ(8u, without.bitsPerPixel);
}

TEST_F(Thumbnails, ColourWithAlphaReadsAsRGBA) {
  const u32 width = 24, height = 24;
  CPixelMap map;
  makeMap(&map, width, height, 32, upmOrderRGBA, 1, gradient(width, height, 4));
  tPackRef pack = store(&map);
  EXPECT_EQ(24, longItem(pack, kuthKeyDepth));

  CPixelMap withAlpha, without;
  ASSERT_EQ(1, read(pack, &withAlpha, 0, 0, 1));
  ASSERT_EQ(1, read(pack, &without));
  EXPECT_EQ(32u, withAlpha.bitsPerPixel);
  EXPECT_EQ(upmOrderRGBA, withAlpha.sampleOrder);
  EXPECT_EQ(24u, without.bitsPerPixel);
  const Bytes a = pixelBytes(&map), b = pixelBytes(&withAlpha), c = pixelBytes(&without);
  EXPECT_TRUE(bytesNear(std::string(a.begin(), a.end()), std::string(b.begin(), b.end()), 12));
  // Reading without alpha must give the very same colours, so this comparison is exact: the first
  // three bytes of each four against the three bytes of the same pixel.
  for (u32 i = 0; i < width * height; ++i) {
    EXPECT_EQ(Bytes(b.begin() + 4 * i, b.begin() + 4 * i + 3), Bytes(c.begin() + 3 * i, c.begin() + 3 * i + 3));
  }
}

TEST_F(Thumbnails, AnAlphaJPEGLongerThanOneSegmentIsJoinedAgain) {
  // Noise in the alpha does not compress: its JPEG needs several segments.
  const u32 width = 400, height = 400;
  const Bytes noise = randomBytes(width * height, 3);
  Bytes gray;
  // Gray runs evenly from 0 to 199 and compresses well, so the length comes from the 160000 noise
  // bytes of the alpha.
  for (u32 i = 0; i < width * height; ++i) gray.insert(gray.end(), {u8(i % 200), noise[i]});
  CPixelMap map;
  makeMap(&map, width, height, 16, upmOrder16, 0, gray);
  tPackRef pack = store(&map);
  const std::vector<std::string> pieces = alphaPieces(dataOf(pack));
  ASSERT_GE(pieces.size(), 2u);
  std::string joined;
  for (const std::string& piece : pieces) {
    // The length field of a segment holds at most 65535 and counts its own two bytes. That leaves
    // 65533 for signature and piece together, and pieces of 65519 bytes keep 14 of them free for
    // the signature.
    EXPECT_LE(piece.size(), 65519u);
    joined += piece;
  }
  // With a second piece present, the first must be filled to the limit: the data are cut at full
  // segments, not into equal shares.
  EXPECT_EQ(65519u, pieces[0].size());

  // The joined pieces must form a complete JPEG that the library decodes by itself, without the
  // reader under test.
  const LibraryImage alpha = libraryDecode(joined, TJPF_GRAY);
  ASSERT_TRUE(alpha.decoded);
  CPixelMap back;
  ASSERT_EQ(1, read(pack, &back, 0, 0, 1));
  ASSERT_EQ(16u, back.bitsPerPixel);
  const Bytes got = pixelBytes(&back);
  std::string expected, actual;
  for (u32 i = 0; i < width * height; ++i) {
    // The alpha JPEG holds inverted values, so 255 minus its sample is the alpha. Both sides come
    // from the same JPEG data, hence a tolerance of 1 instead of the wider ones for comparisons
    // with the source map.
    expected += char(255 - u8(alpha.pixels[i]));
    actual += char(got[2 * i + 1]);
  }
  EXPECT_TRUE(bytesNear(expected, actual, 1));
}

TEST_F(Thumbnails, ADamagedAlphaPlaneIsLeftOut) {
  CPixelMap map;
  makeMap(&map, 16, 16, 16, upmOrder16, 0, gradient(16, 16, 2));
  std::string jpeg = dataOf(store(&map));
  // Behind the APP0 segment lie the marker and length of the alpha segment, 4 bytes, then the
  // signature, then the first byte of the alpha JPEG.
  const size_t piece = behindJFIF(jpeg) + 4 + sizeof(kuthAlphaSignature);
  jpeg[piece + 1] = 0x00;  // the alpha JPEG's start-of-image
  CPixelMap back;
  // The read still succeeds and gives 8 bits instead of 16: a bad alpha plane costs the alpha, not
  // the picture.
  ASSERT_EQ(1, read(thumbnailPack({jpeg, 16, 16, 8, 1, 2}), &back, 0, 0, 1));
  EXPECT_EQ(8u, back.bitsPerPixel);
}

// ---- Reading

TEST_F(Thumbnails, JPEGReductionsReachTheLimits) {
  CPixelMap map;
  makeMap(&map, 1000, 800, 24, upmOrderRGB, 1, gradient(1000, 800, 3));
  tPackRef pack = store(&map, 0);
  // The limits are no ceiling: the picture is reduced by halves as long as no side falls below its
  // limit. With 300 x 300 it stops at 500 x 400, since a quarter would be 250 x 200; with 100 x
  // 100 an eighth gives 125 x 100. A limit of 0 leaves its side out, and two of them mean full
  // size.
  const struct Case {
    unsigned maxWidth, maxHeight;
    u32 width, height;
  } cases[] = {{100, 100, 125, 100}, {300, 300, 500, 400}, {0, 0, 1000, 800}, {0, 200, 250, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << " x " << c.maxHeight);
    CPixelMap back;
    ASSERT_EQ(1, read(pack, &back, c.maxWidth, c.maxHeight));
    EXPECT_EQ(c.width, back.width);
    EXPECT_EQ(c.height, back.height);
  }
}

TEST_F(Thumbnails, UncompressedDataAreCopiedAndGrayInverted) {
  // The lengths are given with the strings because the data contain zero bytes. In gray, 0x10
  // becomes 0xEF; with alpha just the first byte of each pair is inverted, so F0 FF becomes 0F FF;
  // RGB is copied unchanged.
  const struct Case {
    const char* name;
    int depth, color;
    std::string data;
    Bytes pixels;
  } cases[] = {
      {"gray", 8, 1, std::string("\x00\x10\xF0\xFF", 4), {0xFF, 0xEF, 0x0F, 0x00}},
      {"gray and alpha",
       16,
       1,
       std::string("\x00\x10\xF0\xFF\x20\x30\x40\x50", 8),
       {0xFF, 0x10, 0x0F, 0xFF, 0xDF, 0x30, 0xBF, 0x50}},
      {"RGB",
       24,
       2,
       std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPixelMap map;
    ASSERT_EQ(1, read(thumbnailPack({c.data, 2, 2, c.depth, c.color, 0}), &map));
    EXPECT_EQ(u32(c.depth), map.bitsPerPixel);
    EXPECT_EQ(c.pixels, pixelBytes(&map));
  }
}

TEST_F(Thumbnails, TwentyFourBitLZWDataAreSwappedToRGB) {
  // Three pixels with blue first, as 24-bit LZW data hold them. The reader exchanges the outer
  // bytes of each, 3 2 1 to 1 2 3, which it does not do for raw RGB data.
  const Bytes bgr = {3, 2, 1, 6, 5, 4, 9, 8, 7};
  CPixelMap map;
  ASSERT_EQ(1, read(thumbnailPack({lzw(bgr), 3, 1, 24, 2, 1}), &map));
  EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}), pixelBytes(&map));
}

TEST_F(Thumbnails, PNGDataDecode) {
  // Three palette entries: red, green and blue.
  const std::string plte = pngChunk("PLTE", std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9));
  // Gray comes out inverted here too. The 16-bit sample 0x8080 is cut to 0x80 and gives 0x7F; the
  // bits 101 of 0xA0 give 0, 255, 0. In the last case 0x40 holds the indices 1 and 0: green, which
  // has no transparency entry and is opaque, then red with alpha 0x80.
  const struct Case {
    const char* name;
    std::string png;
    int depth, color;
    Bytes pixels;
  } cases[] = {
      {"gray", pngFile(2, 1, 8, 0, {std::string("\x00\xFF", 2)}), 8, 1, {0xFF, 0x00}},
      {"16-bit gray", pngFile(1, 1, 16, 0, {std::string("\x80\x80", 2)}), 8, 1, {0x7F}},
      {"1-bit gray", pngFile(3, 1, 1, 0, {std::string("\xA0", 1)}), 8, 1, {0x00, 0xFF, 0x00}},
      {"RGB", pngFile(1, 2, 8, 2, {"\x01\x02\x03", "\x04\x05\x06"}), 24, 2, {1, 2, 3, 4, 5, 6}},
      {"palette",
       pngFile(3, 1, 8, 3, {std::string("\x02\x00\x01", 3)}, plte),
       24,
       2,
       {0, 0, 255, 255, 0, 0, 0, 255, 0}},
      {"2-bit palette with transparency",
       pngFile(2, 1, 2, 3, {std::string("\x40", 1)}, plte + pngChunk("tRNS", std::string("\x80", 1))),
       32,
       2,
       {0, 255, 0, 255, 255, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At first this is the number of pixels in the whole image, 6 * 8 / 24 = 2 for the RGB case;
    // dividing it by the height below gives the real width, 1.
    const u32 width = u32(c.pixels.size() * 8 / c.depth);
    // The final CRC may be missing, in part or whole.
    for (size_t cut = 0; cut <= 4; ++cut) {
      SCOPED_TRACE(cut);
      CPixelMap map;
      const std::string png = c.png.substr(0, c.png.size() - cut);
      // The name is compared as text through std::string; comparing two character pointers would
      // compare addresses.
      const int height = c.name == std::string("RGB") ? 2 : 1;
      ASSERT_EQ(1, read(thumbnailPack({png, int(width / height), height, c.depth, c.color, 3}), &map));
      EXPECT_EQ(c.pixels, pixelBytes(&map));
    }
  }
}

TEST_F(Thumbnails, InterlacedPNGDataDecode) {
  // Neither side is a multiple of 8, the size of the interlace pattern, so the passes end in
  // incomplete cells at the right and lower edges.
  const u32 width = 11, height = 9;
  const Bytes samples = randomBytes(width * height, 4);
  CPixelMap map;
  ASSERT_EQ(1,
            read(thumbnailPack({interlacedGrayPng(width, height, samples), int(width), int(height), 8, 1, 3}), &map));
  Bytes inverted;
  for (u8 sample : samples) inverted.push_back(u8(255 - sample));
  EXPECT_EQ(inverted, pixelBytes(&map));
}

// ---- Damage

// A stream of a clear code and then codes 'A' at the decoder's widths, one
// more than make the table outgrow 12-bit codes.
std::string streamPastTwelveBits() {
  std::string stream(8000, '\0');
  auto* bytes = reinterpret_cast<u8*>(stream.data());
  // The state of an LZW decoder after a clear code: codes of 9 bits, with 256 and 257 reserved for
  // clear and end, so 258 is the first free entry.
  u32 bit = 0, width = 9, limit = 512, nextFree = 258;
  ummPutBits(256, bytes, bit, width), bit += width;
  // The first code after a clear adds no entry to the table, so it stands outside the loop; each
  // code in the loop adds one.
  ummPutBits('A', bytes, bit, width), bit += width;
  while (width <= 12) {
    ummPutBits('A', bytes, bit, width), bit += width;
    // The width grows one code early, when the next free entry reaches 511, 1023, 2047 and 4095.
    // That takes 253, 512, 1024 and 2048 codes, after which the width is 13 and the loop ends.
    if (++nextFree >= limit - 1) ++width, limit *= 2;
  }
  // Written with 12 bits, as there are no wider codes. The stream then stands for 3839 bytes,
  // fewer than the 64 x 64 image it is used with, so it does not fail for holding too many. It
  // takes 5409 of the 8000 bytes.
  ummPutBits('A', bytes, bit, 12), bit += 12;
  stream.resize((bit + 7) / 8);
  return stream;
}

TEST_F(Thumbnails, DamagedThumbnailsFailWithTheMapEmpty) {
  const Bytes pixels = randomBytes(64, 9, 4);
  const std::string good = lzw(pixels);
  std::string notClear = good;
  // Overwrites the first 9 bits, where the clear code stood, and leaves the rest of the good
  // stream as it was.
  ummPutBits('A', reinterpret_cast<u8*>(notClear.data()), 0, 9);
  // Four codes of 9 bits, 36 bits in 6 bytes: clear, A, 300 and end. After the A the next free
  // entry is 258, so 300 refers to nothing yet.
  std::string tooHigh(6, '\0');
  ummPutBits(256, reinterpret_cast<u8*>(tooHigh.data()), 0, 9);
  ummPutBits('A', reinterpret_cast<u8*>(tooHigh.data()), 9, 9);
  ummPutBits(300, reinterpret_cast<u8*>(tooHigh.data()), 18, 9);
  ummPutBits(257, reinterpret_cast<u8*>(tooHigh.data()), 27, 9);
  const std::string png = pngFile(2, 1, 8, 0, {std::string("\x00\xFF", 2)});
  // Two entries, red and green, so index 2 in the case below points behind the palette while index
  // 1 is still valid.
  const std::string plte = pngChunk("PLTE", std::string("\xFF\x00\x00\x00\xFF\x00", 6));

  // Most cases change one thing in data that would otherwise read. The good stream holds 64
  // pixels, so 8 x 7 is too small for it and 8 x 9 too large. Cutting 20 bytes from the PNG
  // removes the 12 of IEND, the 4 of the data's CRC and the last 4 of the compressed data.
  const struct Case {
    const char* name;
    Items items;
  } cases[] = {
      {"first code not a clear code", {notClear, 8, 8, 8, 2, 1}},
      {"code above the next free one", {tooHigh, 4, 1, 8, 2, 1}},
      {"width beyond 12 bits", {streamPastTwelveBits(), 64, 64, 8, 2, 1}},
      {"no end code inside the item", {good.substr(0, good.size() - 1), 8, 8, 8, 2, 1}},
      {"more bytes than the image", {good, 8, 7, 8, 2, 1}},
      {"fewer bytes than the image", {good, 8, 9, 8, 2, 1}},
      {"short raw data", {std::string(15, '\x10'), 4, 4, 8, 1, 0}},
      {"raw data of no depth", {std::string(16, '\x10'), 4, 4, 12, 1, 0}},
      {"zero width", {good, 0, 8, 8, 2, 1}},
      {"unknown compression", {good, 8, 8, 8, 2, 4}},
      {"damaged JPEG", {std::string("\xFF\xD8\xFF\xE0\x00\x02\xFF\xD9", 8), 8, 8, 8, 1, 2}},
      {"PNG of another size", {png, 3, 1, 8, 1, 3}},
      {"PNG of another depth", {png, 2, 1, 24, 2, 3}},
      {"PNG cut inside its data", {png.substr(0, png.size() - 20), 2, 1, 8, 1, 3}},
      {"palette index beyond the palette", {pngFile(2, 1, 8, 3, {std::string("\x01\x02", 2)}, plte), 2, 1, 24, 2, 3}},
      {"LZW image larger than the item could hold", {good, 60000, 60000, 8, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPixelMap map;
    EXPECT_EQ(0, read(thumbnailPack(c.items), &map));
    // A failed read must leave no half-filled picture behind: callers can tell from the missing
    // pixels that the map holds nothing.
    EXPECT_EQ(nullptr, map.pixels);
  }
  // The unchanged stream with its right size reads well, so the failures above come from the
  // damage and not from the way the packs are made.
  CPixelMap intact;
  EXPECT_EQ(1, read(thumbnailPack({good, 8, 8, 8, 2, 1}), &intact));
}

// JPEG data of a gray 16 x 16 map, its frame header declaring `width` x
// `height` instead; the scan then ends long before the image does.
std::string jpegDeclaring(u16 width, u16 height) {
  CPixelMap map;
  makeMap(&map, 16, 16, 8, upmOrderByte, 0, gradient(16, 16, 1));
  std::string jpeg = dataOf(store(&map));
  // Walks the segments up to the scan; the bound of 9 bytes covers the last one written below. The
  // continue still runs the step of the loop, so other segments are passed over by their length.
  for (size_t at = 2; at + 9 <= jpeg.size() && u8(jpeg[at + 1]) != 0xDA; at += segmentLength(jpeg, at)) {
    if (u8(jpeg[at + 1]) != 0xC0) continue;
    // 0xC0 is the baseline frame header. Behind marker and length, 4 bytes, and the sample
    // precision, 1 byte, come the height and then the width, each with the high byte first.
    jpeg[at + 5] = char(height >> 8), jpeg[at + 6] = char(height);
    jpeg[at + 7] = char(width >> 8), jpeg[at + 8] = char(width);
  }
  return jpeg;
}

TEST_F(Thumbnails, AJPEGImageLargerThanItsDataCouldHoldIsRefused) {
  // The items declare the same size as the frame header, so a mismatch between them cannot be the
  // reason for a refusal. Data of a 16 x 16 picture are still accepted for 64 x 64, although they
  // end early, but not for the 64 million pixels of 8000 x 8000.
  const struct Case {
    u16 width, height;
    int read;
  } cases[] = {{16, 16, 1}, {64, 64, 1}, {8000, 8000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    CPixelMap map;
    EXPECT_EQ(c.read, read(thumbnailPack({jpegDeclaring(c.width, c.height), c.width, c.height, 8, 1, 2}), &map));
    EXPECT_EQ(c.read != 0, map.pixels != nullptr);
  }
}

TEST_F(Thumbnails, ItemsOfTheWrongTypeOrSizeFail) {
  const std::string good = lzw(Bytes(16, 7));
  // Each case spoils one item. The first holds the right number, 4, under the wrong type; the
  // third has the right type but two bytes instead of four. The quality is not needed for
  // decoding, and yet a wrong type there fails as well.
  const struct Case {
    const char* name;
    u32 key, type;
    std::string data;
  } cases[] = {
      {"width as bytes", kuthKeyWidth, kByte, std::string("\x04\x00\x00\x00", 4)},
      {"data as a number", kuthKeyData, kLong, good.substr(0, 4)},
      {"short compression", kuthKeyCompression, kLong, std::string("\x01\x00", 2)},
      {"quality as text", kuthKeyQuality, "UChr"_4cc, std::string("\x31\x00", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPackRef pack = thumbnailPack({good, 4, 4, 8, 2, 1});
    // Put over the good item of the same key, so the rest of the pack stays readable and the
    // failure can be traced to this item.
    pack->putItemPtr(c.key, c.type, reinterpret_cast<const unsigned char*>(c.data.data()), unsigned(c.data.size()));
    CPixelMap map;
    EXPECT_EQ(0, read(pack, &map));
    EXPECT_EQ(nullptr, map.pixels);
  }
  tPackRef withoutData = thumbnailPack({good, 4, 4, 8, 2, 1});
  withoutData->deleteItem(kuthKeyData);
  CPixelMap map;
  EXPECT_EQ(0, read(withoutData, &map));
  // Keys the reader does not know are no damage.
  tPackRef extra = thumbnailPack({good, 4, 4, 8, 2, 1});
  extra->putItemPtr("Xtra"_4cc, kByte, reinterpret_cast<const unsigned char*>("?"), 1);
  EXPECT_EQ(1, read(extra, &map));
}

TEST_F(Thumbnails, SizeOfAThumbnailHandle) {
  Handle empty;
  ASSERT_EQ(1, uthNewEmptyThumbnail(empty.out()));
  // Start at -1, so the zeros must have been written: a thumbnail without a picture has the size 0
  // x 0 and is no error.
  int width = -1, height = -1;
  EXPECT_EQ(1, uthGetThumbnailSize(empty.get(), &width, &height));
  EXPECT_EQ(0, width);
  EXPECT_EQ(0, height);

  CPixelMap map;
  makeMap(&map, 9, 5, 24, upmOrderRGB, 1, gradient(9, 5, 3));
  Handle stored;
  // The size is read from the flat handle form of a pack, not from a pack object, so the stored
  // thumbnail is copied into a handle first.
  ASSERT_EQ(kcomSuccess, store(&map)->copyToPackHdl(stored.out()));
  EXPECT_EQ(1, uthGetThumbnailSize(stored.get(), &width, &height));
  EXPECT_EQ(9, width);
  EXPECT_EQ(5, height);

  // With the height gone the call fails as a whole, although the width is still there; the two
  // variables are not looked at after that.
  ASSERT_EQ(1, upkRecDeleteItem(stored.get(), kuthKeyHeight));
  EXPECT_EQ(0, uthGetThumbnailSize(stored.get(), &width, &height));
}

}  // namespace
