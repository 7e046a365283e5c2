// Rotation, mirroring and cropping of pixel maps.

#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CPixelMap.h"
#include "PixelMapTestSupport.h"
#include "ommMemory.h"

namespace {

using Bytes = std::vector<u8>;

// Below 8 bits several pixels share a byte and a row can end in padding bits; from 8 bits up a
// pixel fills whole bytes. Loops over this list meet both kinds of row.
const u32 kEveryDepth[] = {1, 2, 4, 8, 16, 24, 32, 40};

void newMap(CPixelMap* map, u32 width, u32 height, u32 bits, upmAlignment alignment) {
  ASSERT_TRUE(map->newPixelMap(width, height, bits, upmOrderDefault, alignment, 0, 0));
  fillPattern(map);
}

// Every pixel of `turned` is the pixel of `original` that a turn by
// `quarterTurns` clockwise brings there.
void expectTurned(CPixelMap* original, CPixelMap* turned, int quarterTurns) {
  const u32 w = original->width, h = original->height;
  const bool sideways = quarterTurns % 2 != 0;
  // The sizes must match before the loops run. The source coordinates are unsigned, so a turned
  // map wider than the original is high would make h - 1 - x wrap round.
  ASSERT_EQ(sideways ? h : w, turned->width);
  ASSERT_EQ(sideways ? w : h, turned->height);
  for (u32 y = 0; y < turned->height; ++y) {
    for (u32 x = 0; x < turned->width; ++x) {
      u32 sx = x, sy = y;
      // The commas keep both assignments under the one if. For rows 1 2 3 and 4 5 6, h is 2, so
      // after one turn (0, 0) comes from (0, 1), the 4, and (1, 0) from (0, 0), the 1.
      if (quarterTurns == 1) sx = y, sy = h - 1 - x;
      if (quarterTurns == 2) sx = w - 1 - x, sy = h - 1 - y;
      if (quarterTurns == 3) sx = w - 1 - y, sy = x;
      ASSERT_EQ(pixelAt(original, sx, sy), pixelAt(turned, x, y)) << "at " << x << ", " << y;
    }
  }
}

TEST(PixelMapRotation, ThreeByTwoGivesTheRowsOfItsColumns) {
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(3, 2, 8, upmOrderByte, upmAlignByte, 0, 0));
  // Turn counts work modulo four: -1 gives the bytes of 3, and 5 those of 1.
  struct Case {
    int turns;
    u32 width;
    Bytes expected;
  } cases[] = {
      {1, 2, {4, 1, 5, 2, 6, 3}},  // the first row is the first column read upwards
      {3, 2, {3, 6, 2, 5, 1, 4}},  // the first row is the last column read downwards
      {-1, 2, {3, 6, 2, 5, 1, 4}}, {5, 2, {4, 1, 5, 2, 6, 3}}, {2, 3, {6, 5, 4, 3, 2, 1}}, {0, 3, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    // Two equal odd turns add up to a half turn, so the second rotation below restores the size
    // but leaves the pixels as 6 to 1. That is why the map is filled afresh for each case.
    fillPixelMap(&map, {1, 2, 3, 4, 5, 6}, 3);
    ASSERT_EQ(1, map.rotatePixelMap(c.turns));
    EXPECT_EQ(c.width, map.width);
    EXPECT_EQ(c.expected, pixelBytes(&map));
    EXPECT_EQ(0, map.lockCount);
    if (map.width != 3) {
      ASSERT_EQ(1, map.rotatePixelMap(c.turns));  // back to 3 x 2 for the next case
    }
  }
}

TEST(PixelMapRotation, EveryDepthTurnsPixelExactly) {
  for (u32 bits : kEveryDepth) {
    for (int turns : {1, 2, 3}) {
      // Small maps, and maps of several tiles with partial ones at their
      // edges (odd and even squares).
      for (auto [width, height] : {std::pair<u32, u32>{13, 5}, {7, 7}, {6, 6}, {100, 37}, {37, 100}, {67, 67}, {66, 66}}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << turns << " turns, " << width << " x " << height);
        CPixelMap original, turned;
        newMap(&original, width, height, bits, upmAlign32);
        ASSERT_TRUE(original.createCopy(&turned));
        ASSERT_EQ(1, turned.rotatePixelMap(turns));
        expectTurned(&original, &turned, turns);
        // The row size must follow the new width: 13 x 5 at 8 bits has rows of 16 bytes, and after
        // a quarter turn rows of 8.
        EXPECT_EQ(CPixelMap::calculateRowBytes(turned.width, bits, upmAlign32), turned.rowBytes);
        EXPECT_EQ(original.sampleOrder, turned.sampleOrder);
      }
    }
  }
}

TEST(PixelMapRotation, SquareMapsTurnInTheirOwnHandle) {
  CPixelMap map;
  newMap(&map, 9, 9, 1, upmAlignByte);
  unsigned char** handle = map.pixels;
  // The watch begins once the map exists, so its count covers the rotation alone. A turned square
  // needs the same row size and row count, which lets the pixels change places inside the one
  // block.
  AllocationWatch watch;
  ASSERT_EQ(1, map.rotatePixelMap(1));
  EXPECT_EQ(handle, map.pixels);
  EXPECT_EQ(0, watch.count());
}

TEST(PixelMapRotation, EmptyAndUnturnedMapsSucceedUnchanged) {
  CPixelMap empty;
  EXPECT_EQ(1, empty.rotatePixelMap(1));
  CPixelMap map;
  newMap(&map, 3, 2, 8, upmAlignByte);
  const Bytes before = pixelBytes(&map);
  EXPECT_EQ(1, map.rotatePixelMap(4));
  EXPECT_EQ(before, pixelBytes(&map));
  EXPECT_EQ(3u, map.width);
}

// The names in /tmp that the rotation's temporary files would have.
std::set<std::string> rotationFiles() {
  std::set<std::string> names;
  DIR* dir = opendir("/tmp");
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    if (std::string(entry->d_name).rfind("upmRotate", 0) == 0) names.insert(entry->d_name);
  }
  closedir(dir);
  return names;
}

TEST(PixelMapRotation, WithoutMemoryForASecondMapATemporaryFileGivesTheSamePixels) {
  // Other programs can have files in /tmp, so the names are compared before and after instead of
  // expecting none.
  const std::set<std::string> filesBefore = rotationFiles();
  for (u32 bits : {1u, 4u, 24u, 40u}) {
    for (int turns : {1, 3}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << turns << " turns");
      CPixelMap inMemory, throughFile;
      // Rows of 1 and 4 bits need more bytes once turned, so the handle
      // grows.
      newMap(&inMemory, 13, 5, bits, upmAlign32);
      ASSERT_TRUE(inMemory.createCopy(&throughFile));
      // A handle points to the pointer to the pixels, so it can stay the same while the block
      // behind it changes. The 1-bit map grows from 5 rows of 4 bytes to 13 rows of 4, from 20 to
      // 52 bytes.
      unsigned char** handle = throughFile.pixels;

      ASSERT_EQ(1, inMemory.rotatePixelMap(turns));
      {
        // The watch lives only in this block, so the reference map above is turned without a
        // failure. A count above 1 shows that the rotation did not stop at a single request for
        // memory.
        AllocationWatch secondMapFails(AllocationWatch::FailOnly{1});
        ASSERT_EQ(1, throughFile.rotatePixelMap(turns));
        EXPECT_GT(secondMapFails.count(), 1);
      }
      EXPECT_EQ(handle, throughFile.pixels);  // the fallback keeps the handle
      EXPECT_EQ(inMemory.width, throughFile.width);
      EXPECT_EQ(inMemory.height, throughFile.height);
      EXPECT_EQ(inMemory.rowBytes, throughFile.rowBytes);
      EXPECT_EQ(pixelBytes(&inMemory), pixelBytes(&throughFile));
      EXPECT_EQ(0, throughFile.lockCount);
    }
  }
  EXPECT_EQ(filesBefore, rotationFiles());
}

TEST(PixelMapRotation, ATurnedImageBeyondThirtyTwoBitsOfBytesFails) {
  // One row of 2^30 1-bit pixels padded to 32 bits is 128 MiB; turned, it
  // is 2^30 rows of 4 bytes, 4 GiB.
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(1u << 30, 1, 1, upmOrderBits, upmAlign32, 0, 0));
  unsigned char** handle = map.pixels;
  AllocationWatch watch;
  // 4 GiB is 2^32, one more than a u32 can hold, so a size computed in 32 bits would come out as
  // 0. The refusal has to come before any allocation and leave handle, width and height alone.
  EXPECT_EQ(0, map.rotatePixelMap(1));
  EXPECT_EQ(0, watch.count());
  EXPECT_EQ(handle, map.pixels);
  EXPECT_EQ(1u << 30, map.width);
  EXPECT_EQ(1u, map.height);
}

TEST(PixelMapFlip, EveryDepthMirrorsPixelExactly) {
  for (u32 bits : kEveryDepth) {
    for (auto [horizontal, vertical] : {std::pair<int, int>{1, 0}, {0, 1}, {1, 1}}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, horizontal " << horizontal << ", vertical " << vertical);
      CPixelMap original, flipped;
      newMap(&original, 11, 5, bits, upmAlignByte);
      ASSERT_TRUE(original.createCopy(&flipped));
      ASSERT_EQ(1, flipped.flipPixelMap(horizontal, vertical));
      for (u32 y = 0; y < 5; ++y) {
        for (u32 x = 0; x < 11; ++x) {
          ASSERT_EQ(pixelAt(&original, horizontal ? 10 - x : x, vertical ? 4 - y : y), pixelAt(&flipped, x, y));
        }
      }
    }
  }
}

TEST(PixelMapFlip, PaddingBitsStay) {
  // Two rows of five 1-bit pixels with every padding bit set.
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(5, 2, 1, upmOrderBits, upmAlignByte, 0, 0));
  fillPixelMap(&map, {0x87, 0x47}, 1);  // 10000 111, 01000 111
  // Only the five pixel bits may move: reversing the whole byte 0x87 would give 0xE1, with padding
  // in the first pixels. The rows swap too, so the first result comes from 0x47, whose 01000 reads
  // backwards as 00010.
  ASSERT_EQ(1, map.flipPixelMap(1, 1));
  EXPECT_EQ((Bytes{0x17, 0x0F}), pixelBytes(&map));  // 00010 111, 00001 111
}

TEST(PixelMapCrop, KeepsTheRectangleAtTheStartOfTheHandle) {
  for (u32 bits : {1u, 2u, 8u, 24u, 40u}) {
    SCOPED_TRACE(bits);
    CPixelMap original, cropped;
    newMap(&original, 21, 6, bits, upmAlign32);
    ASSERT_TRUE(original.createCopy(&cropped));
    unsigned char** handle = cropped.pixels;
    const u32 size = ommGetHdlSize(handle);
    // From (3, 0) the first rows overlap themselves; the width is clipped.
    ASSERT_EQ(1, cropped.cropPixelMap(3, 0, 100, 4));
    EXPECT_EQ(18u, cropped.width);
    EXPECT_EQ(4u, cropped.height);
    // At 8 bits the rows shrink from 24 to 20 bytes, so the kept part of row 1 moves from offset
    // 27 to offset 20. The block itself keeps its size.
    EXPECT_EQ(CPixelMap::calculateRowBytes(18, bits, upmAlign32), cropped.rowBytes);
    EXPECT_EQ(handle, cropped.pixels);
    EXPECT_EQ(size, ommGetHdlSize(handle));
    for (u32 y = 0; y < 4; ++y) {
      for (u32 x = 0; x < 18; ++x) ASSERT_EQ(pixelAt(&original, x + 3, y), pixelAt(&cropped, x, y));
    }
  }
}

TEST(PixelMapCrop, SubBytePaddingIsCleared) {
  CPixelMap map;
  ASSERT_TRUE(map.newPixelMap(10, 2, 1, upmOrderBits, upmAlignByte, 0, 0));
  fillPixelMap(&map, {0xFF, 0xFF, 0xFF, 0xFF}, 2);
  // Five set pixels leave 11111 000, which is 0xF8. Cropping clears the padding, whereas flipping
  // preserves it.
  ASSERT_EQ(1, map.cropPixelMap(1, 1, 5, 1));
  EXPECT_EQ(Bytes{0xF8}, pixelBytes(&map));
}

TEST(PixelMapCrop, RefusalsAndTheWholeMapChangeNothing) {
  CPixelMap map;
  newMap(&map, 6, 4, 8, upmAlign16);
  const Bytes before = pixelBytes(&map);
  EXPECT_EQ(1, map.cropPixelMap(0, 0, 6, 4));
  // Column 6 and row 4 are the first ones outside a 6 x 4 map, so a rectangle starting there holds
  // no pixel and is refused, not clipped to nothing.
  EXPECT_EQ(0, map.cropPixelMap(6, 0, 1, 1));
  EXPECT_EQ(0, map.cropPixelMap(0, 4, 1, 1));
  EXPECT_EQ(6u, map.width);
  EXPECT_EQ(4u, map.height);
  EXPECT_EQ(before, pixelBytes(&map));

  CPixelMap fourBits;
  newMap(&fourBits, 6, 4, 4, upmAlignByte);
  const Bytes fourBefore = pixelBytes(&fourBits);
  // This rectangle lies inside the map and is still refused at 4 bits, a depth that the loop of
  // the cropping test above leaves out.
  EXPECT_EQ(0, fourBits.cropPixelMap(1, 1, 2, 2));
  EXPECT_EQ(6u, fourBits.width);
  EXPECT_EQ(fourBefore, pixelBytes(&fourBits));
}

}  // namespace
