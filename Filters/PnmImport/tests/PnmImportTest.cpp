// The portable-anymap filter plug-in, made by class ID as the filter
// manager makes it, over files the tests lay out: which files each format
// takes, the fields, how each variant's samples come out, header comments,
// float maps in either byte order, and damaged files.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "RasterFilterTest.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace pnm_import_test {

// {D2F17341-E7BD-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kPnmImportClass = {0xD2F17341, 0xE7BD, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

typedef std::vector<u8> tBytes;

// Built from the iterators, so zero bytes inside the data are kept; a C string would end at the
// first one.
std::string bytes(const tBytes& v) { return std::string(v.begin(), v.end()); }

// The four bytes of `f`, big-endian or little-endian.
std::string floatBytes(float f, bool bigEndian) {
  u8 b[4];
  std::memcpy(b, &f, 4);  // the host is little-endian
  // For 1.0f the bytes are 3F 80 00 00 in big-endian order and 00 00 80 3F in little-endian order.
  return bigEndian ? bytes({b[3], b[2], b[1], b[0]}) : bytes({b[0], b[1], b[2], b[3]});
}

// Each test hands whole files to the plug-in as strings and looks at the results through the asset
// information record or through the pixmap that the preview returns.
class PnmImport : public RasterFilterTest {
 protected:
  PnmImport() : RasterFilterTest(PNM_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPnmImportClass) {}

  tRasterPicture pictureOf(const std::string& file, unsigned formatIndex) {
    return picture(preview(file, formatIndex));
  }
};

TEST_F(PnmImport, ReadsTheFieldsWithTheColourModeOfTheFormatAskedFor) {
  const struct {
    const char* what;
    std::string file;
    unsigned formatIndex;
    const char* format;
    const char* identifier;
  } cases[] = {
      {"P4", "P4 144 36\n" + std::string(18 * 36, '\0'), 0, "Portable Bitmap", "image/x-portable-bitmap"},
      {"Pf", "Pf 144 36 -1.0\n" + std::string(144 * 36 * 4, '\0'), 1, "Portable Graymap", "image/x-portable-graymap"},
      {"P6", "P6 144 36 255\n" + std::string(144 * 36 * 3, '\0'), 2, "Portable Pixmap", "image/x-portable-pixmap"},
  };
  for (const auto& c : cases) {
    CRecordingAssetInformation* info = information();
    ASSERT_EQ(kcomSuccess, readBytes(c.file, info, c.formatIndex)) << c.what;
    EXPECT_EQ(c.format, info->text(g_fidFileFormat)) << c.what;
    EXPECT_EQ(c.identifier, info->text(g_fidFormatIdentifier)) << c.what;
    // The format index doubles as the colour mode, so a Pf file asked for as format 1 is grey.
    EXPECT_EQ(int(c.formatIndex), info->integer(g_fidColorMode)) << c.what;
    EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution)) << c.what;
    EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth)) << c.what;
    EXPECT_DOUBLE_EQ(0.5, info->real(g_fidHeight)) << c.what;
    EXPECT_NE(nullptr, static_cast<IPixmap*>(info->pixmap(g_fidThumbnail))) << c.what;
    EXPECT_FALSE(info->has(g_fidReadProblems)) << c.what;
  }
}

TEST_F(PnmImport, EachFormatTakesItsOwnVariantsOnly) {
  const struct {
    const char* magic;
    // Indexed by the format index: bitmap, grey map, pixel map.
    bool taken[3];
  } cases[] = {
      {"P1", {true, false, false}}, {"P4", {true, false, false}}, {"P2", {false, true, false}},
      {"P5", {false, true, false}}, {"Pf", {false, true, false}}, {"P3", {false, false, true}},
      {"P6", {false, false, true}}, {"PF", {false, false, true}}, {"P7", {false, false, false}},
  };
  for (const auto& c : cases) {
    for (unsigned index = 0; index < 3; ++index) {
      // One layout serves every variant: the third 1 is the maximum, the scale or, for the
      // bitmaps, already raster data. The 12 zero bytes are what a single PF pixel needs. For P2
      // and P3 they are not digits, so the raster does not decode, yet the read still succeeds
      // because the magic alone decides that.
      const std::string file = std::string(c.magic) + " 1 1 1\n" + std::string(12, '\0');
      CRecordingAssetInformation* info = information();
      EXPECT_EQ(c.taken[index] ? kcomSuccess : kcomFailure, readBytes(file, info, index)) << c.magic << " " << index;
      if (!c.taken[index]) {
        // The magic is tested before the first field is set, so a refused file leaves the record
        // empty.
        EXPECT_EQ(0u, info->count()) << c.magic << " " << index;
      }
    }
  }
  // The magic must be followed by a blank.
  EXPECT_EQ(kcomFailure, readBytes("P5\x01"
                                   "1 1 255\n\x01",
                                   information(), 1));
}

// Grey results are complements, so 200 comes out as 55. The sample 0x0200 under a maximum of 300
// is first clamped to 300, or 0x012C, and its high byte 1 is then complemented to 254. In the
// two-row Pf case the file's first row, 1.0, is the bottom one: it gives 0 and comes second, after
// the 255 of the top row's 0.0.
TEST_F(PnmImport, EachVariantHasItsOutput) {
  const struct {
    const char* what;
    std::string file;
    unsigned formatIndex;
    unsigned bits;
    // The expected bytes with the top row first; 1-bit rows are padded to whole bytes, so 10
    // pixels take 2.
    tBytes pixels;
  } cases[] = {
      {"P5 of maximum 255", "P5 2 1 255\n" + bytes({0, 200}), 1, 8, {255, 55}},
      {"P5 of maximum 65535", "P5 1 1 65535\n" + bytes({0x12, 0x34}), 1, 8, {u8(~0x12)}},
      {"P5 sample above its maximum", "P5 1 1 300\n" + bytes({0x02, 0x00}), 1, 8, {u8(~0x01)}},
      {"P6 keeps its bytes", "P6 2 1 255\n" + bytes({1, 2, 3, 250, 251, 252}), 2, 24, {1, 2, 3, 250, 251, 252}},
      {"P6 of 16 bits", "P6 1 1 65535\n" + bytes({0xAB, 1, 0xCD, 2, 0xEF, 3}), 2, 24, {0xAB, 0xCD, 0xEF}},
      {"P6 of maximum 15 is not stretched", "P6 1 1 15\n" + bytes({15, 7, 0}), 2, 24, {15, 7, 0}},
      // A binary raster starts after one blank: its first byte may be one.
      {"P5 raster starting with a blank", "P5 2 1 255\n" + bytes({'\n', '#'}), 1, 8, {u8(~'\n'), u8(~'#')}},
      {"P4", "P4 10 2\n" + bytes({0xA5, 0xC0, 0x01, 0x40}), 0, 1, {0xA5, 0xC0, 0x01, 0x40}},
      {"P1", "P1 10 1\n1 0 1 0 0 1 0 1 1 1\n", 0, 1, {0xA5, 0xC0}},
      {"P1 without blanks", "P1 3 2\n101\n011", 0, 1, {0xA0, 0x60}},
      {"P2", "P2 3 1 255\n0 128 255\n", 1, 8, {255, 127, 0}},
      {"P2 of 16 bits", "P2 1 1 65535\n4660", 1, 8, {u8(~0x12)}},
      {"P3", "P3 1 1 255\n1 2 3", 2, 24, {1, 2, 3}},
      {"PF big-endian, scale 1.0",
       "PF 1 1 1.0\n" + floatBytes(1.0f, true) + floatBytes(0.5f, true) + floatBytes(0.0f, true),
       2,
       24,
       {255, 128, 0}},
      {"PF little-endian, scale -1.0",
       "PF 1 1 -1.0\n" + floatBytes(1.5f, false) + floatBytes(0.25f, false) + floatBytes(-0.5f, false),
       2,
       24,
       {255, 64, 0}},
      {"Pf NaN", "Pf 1 1 -1\n" + floatBytes(__builtin_nanf(""), false), 1, 8, {255}},
      // Float maps store their bottom row first.
      {"Pf rows", "Pf 1 2 -1,0\n" + floatBytes(1.0f, false) + floatBytes(0.0f, false), 1, 8, {255, 0}},
  };
  for (const auto& c : cases) {
    const tRasterPicture got = pictureOf(c.file, c.formatIndex);
    EXPECT_EQ(c.bits, got.bits) << c.what;
    EXPECT_EQ(c.pixels, got.pixels) << c.what;
  }
}

TEST_F(PnmImport, CommentsBetweenTheHeaderNumbersParseAlike) {
  const std::string plain = "P2 3 2 255\n0 1 2\n3 4 5\n";
  // Covers a comment right after the magic, one behind a number, an empty one, one between numbers
  // after a carriage return, one before the raster and one between its samples.
  const std::string commented = "P2\n# made by hand\n3 # width\n#\n\t2\r# maximum next\n255\n# raster\n0 1 2 3 #x\n4 5";
  const tRasterPicture expected = pictureOf(plain, 1);
  // Pins the plain file's pixels first; otherwise two equally wrong or empty pictures would
  // compare equal below.
  ASSERT_EQ((tBytes{255, 254, 253, 252, 251, 250}), expected.pixels);
  const tRasterPicture got = pictureOf(commented, 1);
  EXPECT_EQ(expected.pixels, got.pixels);
  // Six equal pixels could also belong to an image of 2 by 3, so the width is checked separately.
  EXPECT_EQ(3u, got.width);
}

TEST_F(PnmImport, AOneBitRectangleStartsAtItsLeftEdge) {
  // The 12 pixels are 0000 1111 1111. From column 2 on they read 0011 1111 11, hence 0x3F and then
  // two set bits, which shows that the row is shifted and not copied from its first byte.
  const CInterfacePtr<IPixmap> pixmap = preview("P4 12 1\n" + bytes({0x0F, 0xF0}), 0);
  ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap));
  u8 out[2] = {0, 0};
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(2, 0, 12, 1, sizeof out, out));
  EXPECT_EQ(0x3F, out[0]);
  // The rectangle is 10 pixels wide, so only the top two bits of the second byte belong to it; the
  // other six are left unchecked.
  EXPECT_EQ(0xC0, out[1] & 0xC0);
}

// The cases fail at two stages. Most are refused by the header parser: the P6 image of 65535 by
// 65535 needs 25769017350 bytes and has 64. The last two pass it: four P2 samples need at least 7
// bytes and 8 are there, so only decoding meets the x.
TEST_F(PnmImport, DamagedFilesFailWithAnErrorAndReadNothingOutsideTheStream) {
  const struct {
    const char* what;
    std::string file;
    unsigned formatIndex;
    bool described;  // whether the header parses: only the raster fails
  } cases[] = {
      {"a header cut short", "P5 12", 1, false},
      {"a header without its maximum", "P6 2 2 ", 2, false},
      {"no number", "P5 x 2 255\n\x01", 1, false},
      {"a maximum above 65535", "P5 1 1 65536\n\x01\x01", 1, false},
      {"a width past 32 bits", "P5 4294967296 1 255\n\x01", 1, false},
      {"sizes that overflow 32 bits", "P6 65535 65535 65535\n" + std::string(64, '\x01'), 2, false},
      {"a binary raster cut short", "P6 2 2 255\n" + std::string(11, '\x01'), 2, false},
      {"an ASCII raster the stream cannot hold", "P2 100 100 255\n0 0 0\n", 1, false},
      {"a zero width", "P5 0 1 255\n", 1, false},
      {"a P1 raster holding 2", "P1 2 1\n1 2\n", 0, true},
      {"an ASCII raster ending early", "P2 2 2 255\n1 2 3 x ", 1, true},
  };
  for (const auto& c : cases) {
    // Starts as success, so the failure expected below must have been written by the call.
    tResultCode result = kcomSuccess;
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(c.file, c.formatIndex, &result))) << c.what;
    EXPECT_EQ(kcomFailure, result) << c.what;
    EXPECT_EQ(8000u, takeError()) << c.what;
    // The record keeps the file format; only what the header gave is set.
    CRecordingAssetInformation* info = information();
    // Reading the record succeeds even for these files, since their magic is right; the damage
    // shows only in which fields are present.
    EXPECT_EQ(kcomSuccess, readBytes(c.file, info, c.formatIndex)) << c.what;
    EXPECT_TRUE(info->has(g_fidFileFormat)) << c.what;
    EXPECT_EQ(c.described, info->has(g_fidWidth)) << c.what;
    EXPECT_FALSE(info->has(g_fidThumbnail)) << c.what;
    // The read problem is reported only when the header parsed and the raster then failed; a
    // header that does not parse just leaves the fields out.
    EXPECT_EQ(c.described, info->has(g_fidReadProblems)) << c.what;
    // The preview's 8000 was taken above, so this looks at the record's own reading, which
    // silences what the decoder raises.
    EXPECT_EQ(0u, takeError()) << c.what;
  }
}

// A file of another format (here a JPEG's first bytes) gets no preview and
// leaves no error: the filter manager asks the next filter, whose answer
// must not carry this one's error.
TEST_F(PnmImport, AFileOfAnotherFormatLeavesNoError) {
  tResultCode result = kcomSuccess;
  // The zero bytes make the file longer than the 3-byte minimum, so it is the magic that refuses
  // it and not the length.
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(std::string("\xFF\xD8\xFF\xE0") + std::string(600, '\0'), 0, &result)));
  EXPECT_EQ(kcomFailure, result);
  // Unlike the damaged files, which carry a matching magic and raise 8000, this one is turned away
  // before a pixmap is made.
  EXPECT_EQ(0u, takeError());
}

}  // namespace pnm_import_test
