// The SGI filter plug-in, made by class ID as the filter manager makes it,
// over files the tests lay out: the fields, the channel layouts and their
// outputs, dimensions 1 and 2, two-byte samples, run-length rows, and
// damaged files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "RasterFilterTest.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace sgi_import_test {

// {C08C8D2A-7B7E-4079-8B73-58FDAC424B47}
constexpr _GUID kSgiImportClass = {0xC08C8D2A, 0x7B7E, 0x4079, {0x8B, 0x73, 0x58, 0xFD, 0xAC, 0x42, 0x4B, 0x47}};

typedef std::vector<u8> tBytes;

std::string bytes(const tBytes& v) { return std::string(v.begin(), v.end()); }
std::string be16(u16 v) { return bytes({u8(v >> 8), u8(v)}); }
std::string be32(u32 v) { return be16(u16(v >> 16)) + be16(u16(v)); }

// An SGI file as the tests lay it out: the 512-byte header, then the data
// as given (verbatim channel rows, or the tables and packed rows).
struct tSgi {
  u16 magic = 474;
  u8 storage = 0, bytesPerSample = 1;
  u16 dimension = 3, width = 1, height = 1, channels = 3;
  std::string data;

  std::string file() const {
    std::string header = be16(magic) + char(storage) + char(bytesPerSample) + be16(dimension) + be16(width) +
                         be16(height) + be16(channels);
    header.resize(512, '\0');
    return header + data;
  }
};

// A run-length file of `rows` (channel-major, bottom row first): the
// tables, then each packed row.
tSgi runLength(u16 width, u16 height, u16 channels, const std::vector<std::string>& rows) {
  tSgi sgi;
  sgi.storage = 1;
  sgi.width = width, sgi.height = height, sgi.channels = channels;
  std::string starts, lengths, packed;
  u32 at = u32(512 + 8 * rows.size());
  for (const std::string& row : rows) {
    starts += be32(at + u32(packed.size()));
    lengths += be32(u32(row.size()));
    packed += row;
  }
  sgi.data = starts + lengths + packed;
  return sgi;
}

class SgiImport : public RasterFilterTest {
 protected:
  SgiImport() : RasterFilterTest(SGI_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kSgiImportClass) {}

  tRasterPicture pictureOf(const tSgi& sgi) { return picture(preview(sgi.file())); }
};

TEST_F(SgiImport, ReadsTheFieldsAndTheColourModeOfItsChannels) {
  tSgi colour;
  colour.width = 144, colour.height = 36;
  colour.data = std::string(144 * 36 * 3, '\x40');
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(colour.file(), info));
  EXPECT_EQ("SGI Image", info->text(g_fidFileFormat));
  EXPECT_EQ("image/sgi", info->text(g_fidFormatIdentifier));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(0.5, info->real(g_fidHeight));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_NE(nullptr, static_cast<IPixmap*>(info->pixmap(g_fidThumbnail)));
  EXPECT_FALSE(info->has(g_fidReadProblems));

  tSgi grey = colour;
  grey.channels = 1;
  info = information();
  ASSERT_EQ(kcomSuccess, readBytes(grey.file(), info));
  EXPECT_EQ(1, info->integer(g_fidColorMode));
}

TEST_F(SgiImport, ChannelLayoutsHaveTheirOutputs) {
  tSgi rgb, rgba, five, grey, greyAlpha, twoBytes, dimension1, dimension2;
  // 1 x 2, channel-major, bottom row first: the top pixel is (1, 3, 5).
  rgb.height = 2, rgb.data = bytes({2, 1, 4, 3, 6, 5});
  rgba.channels = 4, rgba.data = bytes({10, 20, 30, 40});
  five.channels = 5, five.data = bytes({10, 20, 30, 40, 50});
  grey.channels = 1, grey.data = bytes({0});
  greyAlpha.channels = 2, greyAlpha.data = bytes({0x30, 0x80});
  twoBytes.bytesPerSample = 2, twoBytes.data = be16(0x1234) + be16(0x5678) + be16(0x9ABC);
  // Dimension 1 is one row of one channel, whatever the height says.
  dimension1.dimension = 1, dimension1.width = 2, dimension1.height = 50, dimension1.data = bytes({0, 255});
  dimension2.dimension = 2, dimension2.height = 2, dimension2.data = bytes({1, 2});
  const struct {
    const char* what;
    tSgi sgi;
    unsigned bits;
    tBytes pixels;
  } cases[] = {
      {"three channels", rgb, 24, {1, 3, 5, 2, 4, 6}}, {"four channels", rgba, 32, {10, 20, 30, 40}},
      {"five channels", five, 32, {10, 20, 30, 40}},   {"one channel of 0", grey, 8, {255}},
      {"grey and alpha", greyAlpha, 16, {0xCF, 0x80}}, {"two-byte samples", twoBytes, 24, {0x12, 0x56, 0x9A}},
      {"dimension 1", dimension1, 8, {255, 0}},        {"dimension 2", dimension2, 8, {253, 254}},
  };
  for (const auto& c : cases) {
    const tRasterPicture got = pictureOf(c.sgi);
    EXPECT_EQ(c.bits, got.bits) << c.what;
    EXPECT_EQ(c.pixels, got.pixels) << c.what;
  }
  EXPECT_EQ(1u, pictureOf(dimension1).height);
}

TEST_F(SgiImport, RunLengthRowsExpandAndAShortRowEndsInZeros) {
  // One channel, 4 x 2: the bottom row a run of 3 then a literal of 1; the
  // top row a literal of 2 and nothing more.
  const tSgi sgi = runLength(4, 2, 1, {bytes({0x03, 9, 0x81, 7, 0}), bytes({0x82, 5, 6, 0})});
  EXPECT_EQ((tBytes{250, 249, 255, 255, 246, 246, 246, 248}), pictureOf(sgi).pixels);
  // Two-byte units: the control byte is the low byte of its word.
  tSgi words = runLength(2, 1, 1, {be16(0x0002) + be16(0x1234) + be16(0)});
  words.bytesPerSample = 2;
  EXPECT_EQ((tBytes{u8(~0x12), u8(~0x12)}), pictureOf(words).pixels);
  // A short row after a full one is not left as the full one had it.
  const tSgi rows = runLength(3, 2, 1, {bytes({0x83, 1, 2, 3, 0}), bytes({0x01, 9, 0})});
  EXPECT_EQ((tBytes{246, 255, 255, 254, 253, 252}), pictureOf(rows).pixels);
}

// A file the header test refuses is not an SGI image: the filter gives no
// field and leaves no error, so that the filter manager's next filter is
// not blamed for it.
TEST_F(SgiImport, FilesTheHeaderTestRefusesGiveNoFieldsAndLeaveNoError) {
  tSgi good;
  good.data = std::string(3, '\0');
  tSgi wrongMagic = good, storage2 = good, threeBytes = good, noChannels = good;
  wrongMagic.magic = 475;
  storage2.storage = 2;
  threeBytes.bytesPerSample = 3;
  noChannels.channels = 0;
  const struct {
    const char* what;
    std::string file;
  } refused[] = {
      {"512 bytes", good.file().substr(0, 512)},
      {"a wrong magic", wrongMagic.file()},
      {"storage 2", storage2.file()},
      {"3 bytes a sample", threeBytes.file()},
  };
  for (const auto& c : refused) expectPassedSilently(c.file, c.what);
  // No channels: only the file format is known.
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(noChannels.file(), info));
  EXPECT_TRUE(info->has(g_fidFileFormat));
  EXPECT_FALSE(info->has(g_fidWidth));
  EXPECT_FALSE(info->has(g_fidColorMode));
}

TEST_F(SgiImport, PixelDataPastTheStreamFailsWithAnErrorAndReadsNothingOutside) {
  tSgi cutVerbatim;
  cutVerbatim.width = 4, cutVerbatim.height = 3;
  cutVerbatim.data = std::string(4 * 3 * 3 - 1, '\x22');
  tSgi hugeVerbatim = cutVerbatim;
  hugeVerbatim.width = hugeVerbatim.height = hugeVerbatim.channels = 65535;  // 2^48 bytes of rows
  tSgi hugeTables = runLength(65535, 65535, 65535, {bytes({0x81, 1, 0})});
  tSgi rowPastTheEnd = runLength(2, 1, 1, {bytes({0x82, 1, 2, 0})});
  rowPastTheEnd.data.replace(0, 4, be32(0xFFFFFFF0));
  tSgi lengthPastTheEnd = runLength(2, 1, 1, {bytes({0x82, 1, 2, 0})});
  lengthPastTheEnd.data.replace(4, 4, be32(0x7FFFFFFF));
  const struct {
    const char* what;
    std::string file;
    bool toldAtReading;  // whether the record can tell without decoding
  } cases[] = {
      {"verbatim rows cut short", cutVerbatim.file(), true},
      {"verbatim rows that overflow", hugeVerbatim.file(), true},
      {"tables that overflow the stream", hugeTables.file(), true},
      {"a row starting past the stream", rowPastTheEnd.file(), false},
      {"a row running past the stream", lengthPastTheEnd.file(), false},
  };
  for (const auto& c : cases) {
    const CInterfacePtr<IPixmap> pixmap = preview(c.file);
    ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap)) << c.what;
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    std::vector<u8> row(size_t(width) * bits / 8);
    // The top row is the file's last.
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, width, 1, unsigned(row.size()), row.data())) << c.what;
    EXPECT_EQ(8000u, takeError()) << c.what;
    CRecordingAssetInformation* info = information();
    EXPECT_EQ(kcomSuccess, readBytes(c.file, info)) << c.what;
    EXPECT_TRUE(info->has(g_fidWidth)) << c.what;
    EXPECT_EQ(!c.toldAtReading, info->has(g_fidThumbnail)) << c.what;
    EXPECT_EQ(c.toldAtReading, info->has(g_fidReadProblems)) << c.what;
  }
}

}  // namespace sgi_import_test
