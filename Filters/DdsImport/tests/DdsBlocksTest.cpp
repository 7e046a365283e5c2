// Block-compressed textures (DXT1 to DXT5) through the DirectDraw Surface
// filter's preview: the colour and alpha tables of single blocks laid out
// here, premultiplied alpha, edge blocks of a 6 x 6 image, the pixels of
// blocks that libsquish compressed compared with its own decompression,
// and ImageMagick's files compared with Pillow's decode.

#include <gtest/gtest.h>
#include <squish.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "DdsFile.h"
#include "IPixmap.h"
#include "RasterFilterTest.h"
#include "TestPaths.h"

namespace dds_blocks_test {

using namespace dds_test;

// {21DBC021-F407-45E6-8CC1-825B61AA2061}
constexpr _GUID kDdsImportClass = {0x21DBC021, 0xF407, 0x45E6, {0x8C, 0xC1, 0x82, 0x5B, 0x61, 0xAA, 0x20, 0x61}};

// A colour block of 5-6-5 colours c0 and c1 and 16 indices, row by row.
std::string colourBlock(u16 c0, u16 c1, const std::vector<unsigned>& indices) {
  // The two colours come first, each low byte first, then one index byte per row: 8 bytes in all.
  // The order of c0 and c1 matters, since DXT1 chooses its colour table by comparing them.
  std::string block = le16(c0) + le16(c1);
  for (unsigned row = 0; row < 4; ++row) {
    u8 bits = 0;
    // Column 0 takes the lowest two bits. The row 0, 1, 2, 3 packs to 0 + 4 + 32 + 192 = 0xE4. An
    // index above 3 would spill into its neighbour's bits, so callers keep to 0 to 3.
    for (unsigned column = 0; column < 4; ++column) bits |= u8(indices[4 * row + column] << (2 * column));
    block += char(bits);
  }
  return block;
}
// A 4-bit alpha block (kinds 2 and 3) of 16 values, row by row.
std::string explicitAlpha(const std::vector<unsigned>& values) {
  std::string block;
  // Two values share a byte, the left pixel in the low half: values 4 and 5 give 0x54. Each value
  // must stay within 0 to 15.
  for (unsigned p = 0; p < 16; p += 2) block += char(values[p] | values[p + 1] << 4);
  return block;
}
// An interpolated alpha block (kinds 4 and 5) of 16 indices.
std::string interpolatedAlpha(u8 a0, u8 a1, const std::vector<unsigned>& indices) {
  // Sixteen 3-bit indices fill 48 bits, so they are gathered in one 64-bit number: an index may
  // straddle two bytes, and the last one is shifted by 45.
  u64 bits = 0;
  for (unsigned p = 0; p < 16; ++p) bits |= u64(indices[p]) << (3 * p);
  std::string block = {char(a0), char(a1)};
  // The low byte goes first, and the cast keeps just the lowest 8 bits of each shift. Indices 0 to
  // 7 followed by zeros gather to 0xFAC688 and are stored as 88 C6 FA 00 00 00.
  for (unsigned i = 0; i < 6; ++i) block += char(bits >> (8 * i));
  return block;
}

// The top row uses each index once, so pixels 0 to 3 of a decoded block show its complete colour
// table.
const std::vector<unsigned> kFirstFour = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class DdsBlocks : public RasterFilterTest {
 protected:
  DdsBlocks() : RasterFilterTest(DDS_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kDdsImportClass) {}

  // The array parameter admits just a four-letter literal with its terminator. Nothing here checks
  // `data` against the size: the caller supplies a block for each started 4 x 4 square, 8 bytes
  // each for DXT1 and 16 for the other kinds.
  tRasterPicture pictureOf(const char (&kind)[5], u32 width, u32 height, const std::string& data) {
    tDds dds = tDds::withCode(kind);
    dds.width = width, dds.height = height, dds.data = data;
    return picture(preview(dds.file()));
  }
  // The RGBA of pixel `p` (row by row) of a 4 x 4 picture.
  static tBytes pixel(const tRasterPicture& picture, unsigned p) {
    // A picture too short for the pixel gives an empty result, so a comparison fails and `.at(3)`
    // throws instead of reading past the end.
    if (picture.pixels.size() < 4 * (p + 1)) return {};
    return tBytes(picture.pixels.begin() + 4 * p, picture.pixels.begin() + 4 * p + 4);
  }
};

TEST_F(DdsBlocks, DXT1WithC0NotAboveC1HasATransparentBlackWhileDXT3KeepsFourColours) {
  // 0x001F is below 0xF800, which puts DXT1 in its three-colour mode: index 2 is the plain
  // average, 255 / 2 = 127 in red and blue, and index 3 is black with alpha 0.
  const std::string colours = colourBlock(0x001F, 0xF800, kFirstFour);  // blue, red
  const tRasterPicture dxt1 = pictureOf("DXT1", 4, 4, colours);
  ASSERT_EQ(32u, dxt1.bits);
  EXPECT_EQ((tBytes{0, 0, 255, 255}), pixel(dxt1, 0));
  EXPECT_EQ((tBytes{255, 0, 0, 255}), pixel(dxt1, 1));
  EXPECT_EQ((tBytes{127, 0, 127, 255}), pixel(dxt1, 2));
  EXPECT_EQ((tBytes{0, 0, 0, 0}), pixel(dxt1, 3));
  // With c0 above c1 DXT1 has four opaque colours too.
  const tRasterPicture fourColours = pictureOf("DXT1", 4, 4, colourBlock(0xF800, 0x001F, kFirstFour));
  // Index 2 lies a third of the way from c0 to c1: red is 2 x 255 / 3 = 170 and blue 255 / 3 = 85.
  // Index 3 mirrors it.
  EXPECT_EQ((tBytes{170, 0, 85, 255}), pixel(fourColours, 2));
  EXPECT_EQ((tBytes{85, 0, 170, 255}), pixel(fourColours, 3));

  // The colour block is the one that gave DXT1 a transparent entry. Here the order of c0 and c1 is
  // ignored and index 2 is two thirds blue, one third red. Alpha 15 throughout keeps the pixels
  // opaque.
  const tRasterPicture dxt3 = pictureOf("DXT3", 4, 4, explicitAlpha(std::vector<unsigned>(16, 15)) + colours);
  EXPECT_EQ((tBytes{85, 0, 170, 255}), pixel(dxt3, 2));
  EXPECT_EQ((tBytes{170, 0, 85, 255}), pixel(dxt3, 3));
}

TEST_F(DdsBlocks, DXT5WithAlpha0NotAboveAlpha1UsesTheSixValueTable) {
  // The first two rows run through all eight alpha indices, so pixel p shows entry p of the table.
  const std::vector<unsigned> indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string white = colourBlock(0xFFFF, 0xFFFF, std::vector<unsigned>(16, 0));
  const tRasterPicture six = pictureOf("DXT5", 4, 4, interpolatedAlpha(0, 255, indices) + white);
  // With 0 not above 255, indices 2 to 5 step by fifths (255 / 5 = 51, then 102, 153, 204), and
  // indices 6 and 7 are the fixed values 0 and 255.
  const unsigned sixValues[] = {0, 255, 51, 102, 153, 204, 0, 255};
  for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(sixValues[p], pixel(six, p).at(3)) << p;
  const tRasterPicture eight = pictureOf("DXT5", 4, 4, interpolatedAlpha(255, 0, indices) + white);
  // With alpha 0 above alpha 1 the steps are sevenths, rounded down: 6 x 255 / 7 = 218.6 gives
  // 218, and 255 / 7 = 36.4 gives 36.
  const unsigned eightValues[] = {255, 0, 218, 182, 145, 109, 72, 36};
  for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(eightValues[p], pixel(eight, p).at(3)) << p;
}

TEST_F(DdsBlocks, EdgeBlocksOfASixBySixImageTakeAlphaFromTheirOwnPositions) {
  std::vector<unsigned> positions(16);
  // Every pixel's alpha is its own position in the block, so a decoded value tells which position
  // it was taken from. A 4-bit value v widens to 17 v.
  for (unsigned p = 0; p < 16; ++p) positions[p] = p;
  const std::string block = explicitAlpha(positions) + colourBlock(0, 0, std::vector<unsigned>(16, 0));
  // Six pixels need two blocks each way, and the outer ones are used for just two columns or rows.
  // Since all four blocks are alike, a wrong position inside a block shows up as a wrong alpha.
  const tRasterPicture got = pictureOf("DXT3", 6, 6, block + block + block + block);
  ASSERT_EQ(6u * 6u * 4u, got.pixels.size());
  // Rows of the picture are 6 pixels long, not the 8 that the blocks cover.
  const auto alphaAt = [&](unsigned x, unsigned y) { return got.pixels[4 * (6 * y + x) + 3]; };
  EXPECT_EQ(5 * 17, alphaAt(5, 1));  // right-hand block, row 1, column 1
  EXPECT_EQ(4 * 17, alphaAt(4, 1));
  // y is 3 here, the last row of the upper blocks: row 3, column 1 is position 4 x 3 + 1 = 13.
  EXPECT_EQ(13 * 17, alphaAt(5, 7 - 4));
  EXPECT_EQ(5 * 17, alphaAt(5, 5));  // lower right block, row 1, column 1
  EXPECT_EQ(6 * 17, alphaAt(2, 1));  // a whole block: row 1, column 2
}

TEST_F(DdsBlocks, PremultipliedKindsDivideTheColourByItsAlpha) {
  // Green 64 is colour 2 of green 60 and 73: (2 x 60 + 73) / 3.
  const std::string colours = colourBlock(15 << 5, 18 << 5, std::vector<unsigned>(16, 2));
  // The green byte of the first pixel is enough, as all 16 pixels are alike. An empty picture
  // gives -1, which no byte can equal.
  const auto greenAt = [](const tRasterPicture& picture) { return picture.pixels.empty() ? -1 : picture.pixels[1]; };
  const tRasterPicture straight =
      pictureOf("DXT5", 4, 4, interpolatedAlpha(128, 0, std::vector<unsigned>(16, 0)) + colours);
  EXPECT_EQ(64, greenAt(straight));
  const tRasterPicture dxt4 =
      pictureOf("DXT4", 4, 4, interpolatedAlpha(128, 0, std::vector<unsigned>(16, 0)) + colours);
  // The same blocks under a premultiplied code: 64 x 255 / 128 = 127.5, rounded down. The alpha
  // itself stays 128.
  EXPECT_EQ(127, greenAt(dxt4));
  EXPECT_EQ(128, dxt4.pixels.at(3));
  const tRasterPicture dxt2 = pictureOf("DXT2", 4, 4, explicitAlpha(std::vector<unsigned>(16, 8)) + colours);
  // The 4-bit alpha 8 widens to 8 x 17 = 136, so the green becomes 120.
  EXPECT_EQ(64 * 255 / 136, greenAt(dxt2));
  const tRasterPicture clear = pictureOf("DXT2", 4, 4, explicitAlpha(std::vector<unsigned>(16, 0)) + colours);
  // Alpha 0 cannot divide, so the stored colour comes through unchanged.
  EXPECT_EQ(64, greenAt(clear));
  EXPECT_EQ(0, clear.pixels.at(3));
  const tRasterPicture bright = pictureOf("DXT2", 4, 4, explicitAlpha(std::vector<unsigned>(16, 1)) + colours);
  EXPECT_EQ(255, greenAt(bright));  // 64 x 255 / 17, capped
}

TEST_F(DdsBlocks, PixelsEqualLibsquishsDecompressionOfTheSameBlocks) {
  // Neither side is a multiple of four: the image takes 4 x 2 blocks, with one used column in the
  // last block column and three used rows in the lower row.
  constexpr int kWidth = 13, kHeight = 7;
  std::vector<u8> rgba(kWidth * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      u8* p = &rgba[4 * (y * kWidth + x)];
      // The alpha falls from 255 to 45, so it passes below 128, where libsquish's DXT1 makes a
      // pixel transparent. The blue product reaches 360 and wraps to 104, which adds a sharp edge.
      p[0] = u8(x * 19), p[1] = u8(y * 37), p[2] = u8(x * y * 5), p[3] = u8(255 - x * 13 - y * 9);
    }
  }
  const struct {
    const char* code;
    int flags;
  } kinds[] = {{"DXT1", squish::kDxt1}, {"DXT3", squish::kDxt3}, {"DXT5", squish::kDxt5}};
  for (const auto& kind : kinds) {
    std::string blocks(size_t(squish::GetStorageRequirements(kWidth, kHeight, kind.flags)), '\0');
    squish::CompressImage(rgba.data(), kWidth, kHeight, blocks.data(), kind.flags);
    // The compression loses detail, so the expected pixels are libsquish's own decompression and
    // not the source image.
    std::vector<u8> theirs(rgba.size());
    squish::DecompressImage(theirs.data(), kWidth, kHeight, blocks.data(), kind.flags);
    tDds dds;
    // `withCode` takes an array of five characters and not a pointer, so the code is put together
    // here, first letter in the low byte.
    dds.fourCC =
        u32(u8(kind.code[0])) | u32(u8(kind.code[1])) << 8 | u32(u8(kind.code[2])) << 16 | u32(u8(kind.code[3])) << 24;
    dds.width = kWidth, dds.height = kHeight, dds.data = blocks;
    // The comparison covers size and layout too: libsquish gives four bytes per pixel, so DXT1
    // must also come out as RGBA.
    EXPECT_EQ(theirs, picture(preview(dds.file())).pixels) << kind.code;
  }
}

TEST_F(DdsBlocks, ImageMagicksFilesMatchPillow) {
  writeSourcePhoto();
  // The `-fx i/w` options make an alpha ramp that starts at 0 in the left column and rises to the
  // right, so the alpha cases cover many levels.
  const struct {
    const char* name;
    const char* options;
    unsigned bits;
  } cases[] = {
      {"dxt1.dds", "-define dds:compression=dxt1 -define dds:mipmaps=0", 32},
      {"dxt5.dds", "-alpha set -channel A -fx i/w +channel -define dds:compression=dxt5 -define dds:mipmaps=0", 32},
      {"plain.dds", "-define dds:compression=none -define dds:mipmaps=0", 24},
      {"plain-alpha.dds", "-alpha set -channel A -fx i/w +channel -define dds:compression=none", 32},
  };
  for (const auto& c : cases) {
    // Without the converted file there is nothing to compare, so a failed command ends the test.
    ASSERT_TRUE(run(std::string(CONVERT_PROGRAM) + " {}/source.ppm " + c.options + " {}/" + c.name)) << c.name;
    expectPillowsPixels(c.name, c.bits, PIL_PYTHON, PIL_DECODE_SCRIPT);
  }
}

}  // namespace dds_blocks_test
