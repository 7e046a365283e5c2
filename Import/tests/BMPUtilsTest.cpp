// The bitmap descriptions (BMPUtils.h) of every header size, bare bitmaps
// and damaged sizes; the RLE decoders on hand-made code streams; and the
// pixels of CBMPPixmap (CBMPPixmap.h) over memory streams of files the
// tests build (BitmapFileBuilder.h).

#include "BMPUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BitmapFileBuilder.h"
#include "CBMPPixmap.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

// Named, as the test sources are compiled in batches.
namespace bmp_utils_test {

using namespace bitmap_test;

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  return stream;
}

struct tDescribed {
  int ok = 0;
  tBitmapInfo info{};
};

tDescribed describe(const std::string& bytes, bool bare = false) {
  tDescribed result;
  result.ok = getBitmapInformation(streamOf(bytes), bare, &result.info);
  return result;
}

TEST(BitmapInformation, EveryHeaderSizeGivesItsKindSizeDepthCompressionAndResolution) {
  struct tCase {
    u32 headerSize, pixelsPerMeter;
    u32 kind, dpi;
  };
  const tCase cases[] = {{12, 3780, kBitmapKindOS2, 72},       {40, 2835, kBitmapKindWindows, 72},
                         {40, 3780, kBitmapKindWindows, 96},   {40, 0, kBitmapKindWindows, 72},
                         {56, 3780, kBitmapKindWindows, 96},   {64, 3780, kBitmapKindOS2v2, 72},
                         {108, 3780, kBitmapKindWindows4, 96}, {124, 2835, kBitmapKindWindows5, 72}};
  for (const tCase& c : cases) {
    tBitmapLayout layout;
    layout.headerSize = c.headerSize;
    layout.width = 3;
    layout.height = c.headerSize == 12 ? 2 : -2;
    layout.bits = 24;
    layout.compression = c.headerSize == 12 ? 0 : 3;
    layout.pixelsPerMeter = c.pixelsPerMeter;
    layout.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    layout.pixels = std::string(24, '\0');
    const std::string file = bitmapFile(layout);
    const tDescribed d = describe(file);
    ASSERT_EQ(1, d.ok) << c.headerSize;
    EXPECT_EQ(c.kind, d.info.kind) << c.headerSize;
    EXPECT_EQ(3, d.info.width) << c.headerSize;
    EXPECT_EQ(layout.height, d.info.height) << c.headerSize;
    EXPECT_EQ(24u, d.info.bitsPerPixel) << c.headerSize;
    EXPECT_EQ(layout.compression, d.info.compression) << c.headerSize;
    EXPECT_EQ(c.dpi, d.info.horizontalResolution) << c.headerSize;
    EXPECT_EQ(c.dpi, d.info.verticalResolution) << c.headerSize;
    EXPECT_EQ(file.size() - 24, d.info.dataOffset) << c.headerSize;
    EXPECT_EQ(14u, d.info.infoHeaderOffset);
    EXPECT_EQ(1u, d.info.hasFileHeader);
  }
}

TEST(BitmapInformation, TheDataOffsetIsTheWordPairAtTenAndTwelve) {
  tBitmapLayout layout;
  std::string file = bitmapFile(layout);
  file[10] = 0x34;
  file[11] = 0x12;
  file[12] = 0x02;
  file[13] = 0x00;
  EXPECT_EQ(0x21234u, describe(file).info.dataOffset);
}

TEST(BitmapInformation, ABareBitmapsPixelsFollowItsHeaderAndTable) {
  tBitmapLayout layout;
  layout.bits = 8;
  layout.colorsUsed = 16;
  layout.bare = true;
  const tDescribed d = describe(bitmapFile(layout), true);
  ASSERT_EQ(1, d.ok);
  EXPECT_EQ(40u + 64u, d.info.dataOffset);
  EXPECT_EQ(0u, d.info.hasFileHeader);
  // An OS/2 header leaves no room for a table: none rather than a
  // negative size.
  layout.headerSize = 12;
  const tDescribed os2 = describe(bitmapFile(layout), true);
  ASSERT_EQ(1, os2.ok);
  EXPECT_EQ(12u, os2.info.dataOffset);
}

TEST(BitmapInformation, AnUnknownHeaderSizeIsTakenAsFortyBytesOnlyWhenItNamesItselfAsTheImageSize) {
  tBitmapLayout layout;
  layout.headerSize = 52;
  layout.imageSizeField = 52;
  layout.bare = true;
  const tDescribed accepted = describe(bitmapFile(layout), true);
  ASSERT_EQ(1, accepted.ok);
  EXPECT_EQ(kBitmapKindWindows, accepted.info.kind);
  EXPECT_EQ(40u, accepted.info.dataOffset);
  layout.imageSizeField = 12;
  EXPECT_EQ(0, describe(bitmapFile(layout), true).ok);
}

TEST(BitmapInformation, SizesThatCannotBeHeldFail) {
  struct tCase {
    int32 width, height;
    u16 bits;
  };
  // More than 32 bits a pixel is no stored depth: 7,424 bits made a
  // 58 x 24,591 thumbnail ask for 1.3 GB.
  const tCase cases[] = {{1, INT32_MIN, 24}, {0, 1, 24},          {1, 0, 24},       {-5, 1, 24},
                         {0x7FFFFFFF, 2, 32}, {65536, 65536, 8}, {58, 24591, 7424}, {16, 16, 33}};
  for (const tCase& c : cases) {
    tBitmapLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bits = c.bits;
    EXPECT_EQ(0, describe(bitmapFile(layout)).ok) << c.width << " x " << c.height;
  }
  tBitmapLayout truncated;
  EXPECT_EQ(0, describe(bitmapFile(truncated).substr(0, 30)).ok);
}

TEST(BitmapInformation, TheColourTableHoldsAtMostTwoToTheBitsEntriesAndNeverANegativeSize) {
  struct tCase {
    u32 kind, bits, colorsUsed, dataOffset, infoOffset;
    u32 size;
  };
  const tCase cases[] = {
      {kBitmapKindWindows, 8, 16, 0, 0, 64},          {kBitmapKindWindows, 8, 0xFFFFFFFF, 0, 0, 1024},
      {kBitmapKindWindows, 1, 0x40000000, 0, 0, 8},   {kBitmapKindWindows, 24, 5, 54, 14, 0},
      {kBitmapKindWindows, 24, 0, 54 + 12, 14, 12},   {kBitmapKindOS2, 8, 0, 0, 0, 0},
      {kBitmapKindOS2, 4, 0, 14 + 12 + 48, 14, 48},   {kBitmapKindOS2v2, 8, 0, 0x7FFFFFFF, 14, 1024},
      {kBitmapKindWindows5, 4, 3, 14 + 124, 14, 12},  {9, 8, 16, 0, 0, 0},
  };
  for (const tCase& c : cases) {
    tBitmapInfo info{};
    info.kind = c.kind;
    info.bitsPerPixel = c.bits;
    info.colorsUsed = c.colorsUsed;
    info.dataOffset = c.dataOffset;
    info.infoHeaderOffset = c.infoOffset;
    info.hasFileHeader = c.infoOffset != 0;
    u32 offset = 99, size = 99, mask = 99;
    EXPECT_EQ(getColorSizes(&info, &offset, &size, &mask), offset);
    EXPECT_EQ(c.size, size) << c.kind << "/" << c.bits << "/" << c.colorsUsed;
    if (size == 0) {
      EXPECT_EQ(0u, offset);
    }
    EXPECT_EQ(0u, mask);
  }
}

// Decodes `codes` into `rows` rows of `stride` bytes.
std::vector<u8> rle(bool four, const std::vector<u8>& codes, u32 stride, u32 rows) {
  std::vector<u8> out(stride * rows, 0);
  (four ? decodeRLE4 : decodeRLE8)(codes.data(), u32(codes.size()), out.data(), u32(out.size()), stride);
  return out;
}

TEST(RunLengthDecoding, RLE8RunsEscapesAndTheirEdges) {
  // An end-of-line on the last row without an end-of-bitmap ends cleanly.
  EXPECT_EQ((std::vector<u8>{1, 1, 0, 0, 2, 2, 0, 0}), rle(false, {2, 1, 0, 0, 2, 2, 0, 0}, 4, 2));
  // The rest of a row skipped by an end-of-line keeps index 0; an
  // end-of-line on a row boundary moves nothing.
  EXPECT_EQ((std::vector<u8>{5, 0, 0, 0, 6, 6, 6, 6}), rle(false, {1, 5, 0, 0, 0, 0, 4, 6}, 4, 2));
  // A delta moves nothing: the next run goes on where the output stood.
  EXPECT_EQ((std::vector<u8>{7, 8, 0, 0}), rle(false, {1, 7, 0, 2, 3, 3, 1, 8, 0, 1}, 4, 1));
  // Absolute runs of odd length skip one pad byte, of even length none.
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 9, 4, 5, 6, 7}), rle(false, {0, 3, 1, 2, 3, 0, 1, 9, 0, 4, 4, 5, 6, 7}, 8, 1));
  // A run past the end stops there; an absolute run past the input too.
  EXPECT_EQ((std::vector<u8>{3, 3, 3}), rle(false, {200, 3}, 3, 1));
  EXPECT_EQ((std::vector<u8>{1, 2, 0, 0}), rle(false, {0, 9, 1, 2}, 4, 1));
  // The end-of-bitmap stops before what follows.
  EXPECT_EQ((std::vector<u8>{1, 0}), rle(false, {1, 1, 0, 1, 1, 2}, 2, 1));
}

TEST(RunLengthDecoding, RLE4RunsAlternateNibblesAndGoOnIntoTheNextRow) {
  EXPECT_EQ((std::vector<u8>{0x12, 0x12, 0x10, 0}), rle(true, {5, 0x12}, 4, 1));
  // Nine pixels in rows of eight: the ninth starts the next row.
  EXPECT_EQ((std::vector<u8>{0x77, 0x77, 0x77, 0x77, 0x70, 0, 0, 0}), rle(true, {9, 0x77}, 4, 2));
  // An end-of-line always moves to the next row, even on its start.
  EXPECT_EQ((std::vector<u8>{0x11, 0x11, 0x11, 0x11, 0, 0, 0, 0, 0x20, 0, 0, 0}),
            rle(true, {8, 0x11, 0, 0, 0, 0, 1, 0x22}, 4, 3));
  // Absolute nibbles: three take two bytes and skip no pad, five take three
  // and skip one.
  EXPECT_EQ((std::vector<u8>{0xAB, 0xC1, 0x23, 0x45, 0x66, 0, 0, 0}),
            rle(true, {0, 3, 0xAB, 0xC0, 0, 5, 0x12, 0x34, 0x50, 0xFF, 2, 0x66}, 8, 1));
}

TEST(ColorTables, EntriesGiveRGBAndAnIndexPastTheTableGivesBlack) {
  const std::string table = colorTable({{10, 20, 30}, {40, 50, 60}}, false, 5);
  const u8 indices[] = {1, 0, 7};
  std::vector<u8> out(12, 99);
  insertPixelFromColorTableWin(indices, out.data(), 3, reinterpret_cast<const u8*>(table.data()), 2, 1);
  EXPECT_EQ((std::vector<u8>{40, 50, 60, 250, 10, 20, 30, 250, 0, 0, 0, 255}), out);
  const std::string os2 = colorTable({{10, 20, 30}}, true);
  std::vector<u8> rgb(6, 99);
  insertPixelFromColorTableOS2(indices + 1, rgb.data(), 2, reinterpret_cast<const u8*>(os2.data()), 1);
  EXPECT_EQ((std::vector<u8>{10, 20, 30, 0, 0, 0}), rgb);
  std::vector<u8> bgr = {1, 2, 3, 4, 5, 6, 7, 8};
  swapBGR2RGB(bgr.data(), u32(bgr.size()));
  EXPECT_EQ((std::vector<u8>{3, 2, 1, 6, 5, 4, 7, 8}), bgr);
}

TEST(ByteOrderSwaps, ReverseEveryMultiByteField) {
  tBitmapWinHeader5 header{};
  header.base.base.width = 0x01020304;
  header.base.base.planes = 0x0102;
  header.base.endPoints[8] = 0x0A0B0C0D;
  header.profileSize = 0x11223344;
  swapBitmapWinHeader5(&header);
  EXPECT_EQ(0x04030201, header.base.base.width);
  EXPECT_EQ(0x0201, header.base.base.planes);
  EXPECT_EQ(0x0D0C0B0Au, header.base.endPoints[8]);
  EXPECT_EQ(0x44332211u, header.profileSize);
  tCursorDirectoryEntry entry{1, 2, 3, 4, 0x0506, 0x0708, 0x090A0B0C, 0x01020304};
  swapCursorDirectoryEntry(&entry);
  EXPECT_EQ(1, entry.width);
  EXPECT_EQ(0x0605, entry.hotSpotX);
  EXPECT_EQ(0x0C0B0A09u, entry.bytesInRes);
}

// The pixmap of a built file; null when creating it fails with `expected`.
CInterfacePtr<IPixmap> pixmapOf(const std::string& file, tResultCode expected = kcomSuccess, bool bare = false) {
  const CInterfacePtr<IDataStream> stream = streamOf(file);
  tBitmapInfo info{};
  EXPECT_EQ(1, getBitmapInformation(stream, bare, &info));
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(expected, CBMPPixmap::createPixmap(stream, &info, &pixmap));
  return pixmap;
}

std::vector<u8> rowsOf(IPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  std::vector<u8> out((((right - left) * bits + 7) / 8) * (bottom - top));
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(left, top, right, bottom, 0, out.data()));
  return out;
}

unsigned depthOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  return bits;
}

std::string bytes(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

TEST(BitmapPixmap, TopDownAndBottomUpRowsAreIdentical) {
  const std::vector<std::string> rows = {bytes({1, 2, 3, 4, 5, 6}), bytes({7, 8, 9, 10, 11, 12})};
  tBitmapLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.pixels = storedRows(rows);
  const std::vector<u8> bottomUp = rowsOf(pixmapOf(bitmapFile(layout)), 0, 0, 2, 2);
  layout.height = -2;
  layout.pixels = storedRows(rows, true);
  EXPECT_EQ(bottomUp, rowsOf(pixmapOf(bitmapFile(layout)), 0, 0, 2, 2));
  EXPECT_EQ((std::vector<u8>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}), bottomUp);
}

TEST(BitmapPixmap, SixteenBitsAreFiveFiveFiveUnlessMasksSayOtherwise) {
  tBitmapLayout layout;
  layout.width = 2;
  layout.bits = 16;
  layout.pixels = storedRows({bytes({0xE0, 0x03, 0xFF, 0x7F})});  // green 31, white
  const CInterfacePtr<IPixmap> plain = pixmapOf(bitmapFile(layout));
  EXPECT_EQ(24u, depthOf(plain));
  EXPECT_EQ((std::vector<u8>{0, 255, 0, 255, 255, 255}), rowsOf(plain, 0, 0, 2, 1));
  // 5-6-5 masks after a 40-byte header, at offset 54.
  layout.compression = 3;
  layout.masks = {0xF800, 0x07E0, 0x001F, 0};
  layout.pixels = storedRows({bytes({0xE0, 0x07, 0x00, 0xF8})});  // green 63, red 31
  const std::string file = bitmapFile(layout);
  ASSERT_EQ(0x07E0u, u32(u8(file[58])) | u32(u8(file[59])) << 8);
  EXPECT_EQ((std::vector<u8>{0, 255, 0, 255, 0, 0}), rowsOf(pixmapOf(file), 0, 0, 2, 1));
}

TEST(BitmapPixmap, ThirtyTwoBitsWithoutBitFieldsGiveTwentyFourOutputBits) {
  tBitmapLayout layout;
  layout.bits = 32;
  layout.pixels = bytes({1, 2, 3, 4});
  const CInterfacePtr<IPixmap> pixmap = pixmapOf(bitmapFile(layout));
  EXPECT_EQ(24u, depthOf(pixmap));
  EXPECT_EQ((std::vector<u8>{3, 2, 1}), rowsOf(pixmap, 0, 0, 1, 1));
}

TEST(BitmapPixmap, WithoutATableEightAndOneBitsComeOutAsStored) {
  tBitmapLayout layout;
  layout.width = 5;
  layout.bits = 8;
  layout.pixels = storedRows({bytes({0, 17, 128, 200, 255})});
  const CInterfacePtr<IPixmap> grey = pixmapOf(bitmapFile(layout));
  EXPECT_EQ(8u, depthOf(grey));
  EXPECT_EQ((std::vector<u8>{17, 128, 200}), rowsOf(grey, 1, 0, 4, 1));
  layout.width = 12;
  layout.bits = 1;
  layout.pixels = storedRows({bytes({0b10110011, 0b01010000})});
  const CInterfacePtr<IPixmap> bits = pixmapOf(bitmapFile(layout));
  EXPECT_EQ(1u, depthOf(bits));
  EXPECT_EQ((std::vector<u8>{0b11001101, 0b01000000}), rowsOf(bits, 2, 0, 12, 1));
}

TEST(BitmapPixmap, IndexedPixelsComeFromTheTableAndPastItAreBlack) {
  tBitmapLayout layout;
  layout.width = 4;
  layout.bits = 4;
  layout.colorsUsed = 2;
  layout.table = colorTable({{255, 0, 0}, {0, 0, 255}});
  layout.pixels = storedRows({bytes({0x01, 0x1F})});
  const CInterfacePtr<IPixmap> pixmap = pixmapOf(bitmapFile(layout));
  EXPECT_EQ(24u, depthOf(pixmap));
  EXPECT_EQ((std::vector<u8>{255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0}), rowsOf(pixmap, 0, 0, 4, 1));
  // OS/2 1.x: 3-byte entries.
  tBitmapLayout os2;
  os2.headerSize = 12;
  os2.width = 2;
  os2.bits = 1;
  os2.table = colorTable({{1, 2, 3}, {4, 5, 6}}, true);
  os2.pixels = storedRows({bytes({0x40})});
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6}), rowsOf(pixmapOf(bitmapFile(os2)), 0, 0, 2, 1));
}

TEST(BitmapPixmap, RunLengthImagesAreExpandedIntoStoredRows) {
  tBitmapLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.bits = 8;
  layout.compression = 1;
  layout.colorsUsed = 2;
  layout.table = colorTable({{0, 0, 0}, {9, 9, 9}});
  layout.pixels = bytes({3, 1, 0, 0, 1, 1, 0, 1});  // bottom row all 1, top row starts with 1
  EXPECT_EQ((std::vector<u8>{9, 9, 9, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9}),
            rowsOf(pixmapOf(bitmapFile(layout)), 0, 0, 3, 2));
}

TEST(BitmapPixmap, JPEGAndPNGCompressionAreNotDecoded) {
  for (u32 compression : {4u, 5u}) {
    tBitmapLayout layout;
    layout.compression = compression;
    layout.pixels = "xxxx";
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(pixmapOf(bitmapFile(layout), kcomNotImplemented)));
  }
}

TEST(BitmapPixmap, ADescriptionWhoseSizesCannotBeHeldFailsTheInitialisation) {
  const CInterfacePtr<IDataStream> stream = streamOf(bitmapFile({}));
  tBitmapInfo info{};
  ASSERT_EQ(1, getBitmapInformation(stream, 0, &info));
  for (const auto& [width, height] : {std::pair{1, INT32_MIN}, {0, 1}, {1, 0}, {0x40000000, 2}}) {
    info.width = width;
    info.height = height;
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(kcomFailure, CBMPPixmap::createPixmap(stream, &info, &pixmap)) << width << " x " << height;
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(pixmap));
  }
}

TEST(BitmapPixmap, ARectangleOutsideTheImageOrATruncatedRowFails) {
  tBitmapLayout layout;
  layout.width = 2;
  layout.height = 2;
  layout.pixels = std::string(16, '\x7F');
  const std::string file = bitmapFile(layout);
  const CInterfacePtr<IPixmap> pixmap = pixmapOf(file);
  std::vector<u8> out(64);
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 3, 1, 0, out.data()));
  EXPECT_EQ(8000u, takeError());
  const CInterfacePtr<IPixmap> truncated = pixmapOf(file.substr(0, file.size() - 8));
  EXPECT_EQ(kcomSuccess, truncated->getPixelsInRect(0, 1, 2, 2, 0, out.data())) << "the bottom row is stored first";
  EXPECT_EQ(kcomFailure, truncated->getPixelsInRect(0, 0, 2, 1, 0, out.data()));
}

}  // namespace bmp_utils_test
