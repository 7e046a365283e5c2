// The Targa filter plug-in, made by class ID as the filter manager makes
// it, over files the tests lay out byte by byte: which files it takes, the
// fields it reads, how each kind of stored pixel comes out, the four row
// orders, run-length packets at row ends, damaged files, and files of
// other formats, which it passes without an error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "RasterFilterTest.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace targa_import_test {

// {4D265AC1-522A-44DB-89A1-04F423FA73BC}
constexpr _GUID kTargaImportClass = {0x4D265AC1, 0x522A, 0x44DB, {0x89, 0xA1, 0x04, 0xF4, 0x23, 0xFA, 0x73, 0xBC}};

typedef std::vector<u8> tBytes;

// A Targa file as the tests lay it out: the 18-byte header, an
// identification text, the colour map, the pixel bytes and, when asked,
// the footer with its signature.
struct tTga {
  u8 mapType = 0, type = 2;
  u16 mapFirst = 0, mapLength = 0;
  u8 mapEntryBits = 0;
  u16 width = 1, height = 1;
  u8 depth = 24, descriptor = 0x20;  // top row first
  std::string id, map, pixels;
  bool footer = false;

  std::string file() const {
    std::string bytes;
    const auto put16 = [&](u16 v) { bytes += {char(v & 0xFF), char(v >> 8)}; };
    bytes += {char(id.size()), char(mapType), char(type)};
    put16(mapFirst);
    put16(mapLength);
    bytes += char(mapEntryBits);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    bytes += {char(depth), char(descriptor)};
    bytes += id + map + pixels;
    if (footer) bytes += std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0');
    return bytes;
  }
};

std::string bytes(const tBytes& v) { return std::string(v.begin(), v.end()); }

// The bytes of a literal, zero bytes inside it included.
template <size_t N>
std::string raw(const char (&text)[N]) {
  return std::string(text, N - 1);
}

class TargaImport : public RasterFilterTest {
 protected:
  TargaImport() : RasterFilterTest(TARGA_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kTargaImportClass) {}

  // The whole picture of the file's preview; empty when refused.
  tRasterPicture pictureOf(const tTga& tga) { return picture(preview(tga.file())); }
};

TEST_F(TargaImport, ReadsTheFieldsOfTrueColourAndGreyFiles) {
  tTga colour;
  colour.width = 144;
  colour.height = 36;
  colour.pixels = std::string(144 * 36 * 3, '\x40');
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(colour.file(), info));
  EXPECT_EQ("Targa Image", info->text(g_fidFileFormat));
  EXPECT_EQ("image/tga", info->text(g_fidFormatIdentifier));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(0.5, info->real(g_fidHeight));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_EQ(1, info->integer(g_fidColorModel));
  EXPECT_NE(nullptr, static_cast<IPixmap*>(info->pixmap(g_fidThumbnail)));
  EXPECT_FALSE(info->has(g_fidReadProblems));

  tTga grey;
  grey.type = 3;
  grey.depth = 8;
  grey.pixels = "\x10";
  info = information();
  ASSERT_EQ(kcomSuccess, readBytes(grey.file(), info));
  EXPECT_EQ(1, info->integer(g_fidColorMode));
  EXPECT_EQ(0, info->integer(g_fidColorModel));

  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  int priority = 0;
  ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(0, &priority));
  EXPECT_EQ(1, priority);
}

// Files of other formats, which the filter manager hands every filter in
// turn, get no fields and no preview and leave no error, so that the next
// filter is not blamed for them.
TEST_F(TargaImport, FilesOfOtherFormatsArePassedSilently) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a PNG picture", raw("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0")},
      {"a JPEG picture", raw("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xD9")},
      {"a text", "Just a few words of plain text, not a picture at all.\n"},
      {"a raw ADTS sound", raw("\xFF\xF1\x50\x80\x02\x1F\xFC\x21\x00\x49\x90\x02\x19\x00\x23\x80\0\0\0\0")},
      {"18 bytes of nothing", std::string(18, '\0')},
      {"a header cut short", raw("\0\0\x02\0\0\0\0\0\0\0\0\0")},
  };
  for (const auto& c : cases) expectPassedSilently(c.file, c.what);
}

TEST_F(TargaImport, AFooterWithTheSignatureAcceptsAHeaderThatFailsTheTest) {
  tTga tga;
  tga.type = 3;
  tga.depth = 8;
  tga.mapType = 2;  // no such colour-map type
  tga.pixels = "\x00";
  EXPECT_EQ(kcomFailure, readBytes(tga.file(), information()));
  tResultCode result = kcomSuccess;
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(tga.file(), 0, &result)));
  EXPECT_EQ(kcomFailure, result);
  EXPECT_EQ(0u, takeError()) << "without the footer it is no Targa file: no error";

  tga.footer = true;
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(tga.file(), info));
  EXPECT_EQ(1, info->integer(g_fidColorMode));
  const CInterfacePtr<IPixmap> pixmap = preview(tga.file());
  ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap));
  EXPECT_EQ(tBytes{255}, pixelAt(pixmap, 0, 0));
}

TEST_F(TargaImport, EveryRowOrderComesOutTopRowFirstLeftToRight) {
  // The picture, top row first: red, green / blue, white; stored B, G, R.
  const std::string red = bytes({0, 0, 255}), green = bytes({0, 255, 0}), blue = bytes({255, 0, 0}),
                    white = bytes({255, 255, 255});
  const std::string topDown = red + green + blue + white, rightToLeft = green + red + white + blue,
                    bottomUp = blue + white + red + green, both = white + blue + green + red;
  const tBytes expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const struct {
    u8 descriptor;
    const std::string* stored;
  } cases[] = {{0x20, &topDown}, {0x30, &rightToLeft}, {0x00, &bottomUp}, {0x10, &both}};
  for (const auto& c : cases) {
    tTga tga;
    tga.width = tga.height = 2;
    tga.descriptor = c.descriptor;
    tga.pixels = *c.stored;
    EXPECT_EQ(expected, pictureOf(tga).pixels) << int(c.descriptor);
    tga.type = 10;  // the same rows run-length encoded as raw packets
    tga.pixels = "\x01" + c.stored->substr(0, 6) + "\x01" + c.stored->substr(6);
    EXPECT_EQ(expected, pictureOf(tga).pixels) << int(c.descriptor) << " RLE";
  }
}

TEST_F(TargaImport, EachKindOfStoredPixelHasItsOutput) {
  struct tCase {
    const char* what;
    tTga tga;
    unsigned bits;
    tBytes pixel;
  };
  tTga grey, grey16, white555, red555, rgba, noMap, mapped, pastTheMap, offsetMap;
  grey.type = 3, grey.depth = 8, grey.pixels = bytes({0});
  grey16.type = 3, grey16.depth = 16, grey16.pixels = bytes({0x30, 0xFF});  // grey, then alpha
  white555.depth = 16, white555.pixels = bytes({0xFF, 0x7F});
  red555.depth = 16, red555.pixels = bytes({0x00, 0xFC});  // bit 15 is ignored
  rgba.depth = 32, rgba.pixels = bytes({10, 20, 30, 40});
  noMap.type = 1, noMap.depth = 8, noMap.mapType = 1, noMap.mapEntryBits = 24, noMap.pixels = bytes({77});
  mapped = noMap, mapped.mapLength = 2, mapped.map = bytes({1, 2, 3, 4, 5, 6}), mapped.pixels = bytes({1});
  pastTheMap = mapped, pastTheMap.pixels = bytes({2});
  // The file stores entries 5 and 6 of the map: value 6 is its second.
  offsetMap = mapped, offsetMap.mapFirst = 5, offsetMap.pixels = bytes({6});
  const tCase cases[] = {
      {"grey 0", grey, 8, {255}},
      {"16-bit grey", grey16, 8, {0xCF}},
      {"5-5-5 white", white555, 24, {255, 255, 255}},
      {"5-5-5 red", red555, 24, {255, 0, 0}},
      {"32-bit", rgba, 32, {30, 20, 10, 40}},
      {"colour map of length 0", noMap, 24, {77, 77, 77}},
      {"colour map entry 1", mapped, 24, {6, 5, 4}},
      {"value past the colour map", pastTheMap, 24, {0, 0, 0}},
      {"colour map from index 5", offsetMap, 24, {6, 5, 4}},
  };
  for (const tCase& c : cases) {
    const tRasterPicture got = pictureOf(c.tga);
    EXPECT_EQ(c.bits, got.bits) << c.what;
    EXPECT_EQ(c.pixel, got.pixels) << c.what;
  }
}

TEST_F(TargaImport, RunLengthPacketsEndAtTheRowsEnd) {
  tTga tga;
  tga.type = 11;
  tga.depth = 8;
  tga.width = tga.height = 2;
  // A raw packet of three pixels gives the first row its two; the third
  // byte (0x81) is taken as the packet that starts the second row.
  tga.pixels = bytes({0x02, 10, 20, 0x81, 30});
  EXPECT_EQ((tBytes{245, 235, 225, 225}), pictureOf(tga).pixels);
  // A run of four is cut at the first row's end; the second row has a
  // packet of its own.
  tga.pixels = bytes({0x83, 5, 0x01, 7, 8});
  EXPECT_EQ((tBytes{250, 250, 248, 247}), pictureOf(tga).pixels);
}

TEST_F(TargaImport, CombinationsOutsideTheOutputTableAreRefused) {
  tTga greyOf24, trueColourOf8, mappedOf16;
  greyOf24.type = 3, greyOf24.pixels = std::string(3, '\0');
  trueColourOf8.depth = 8, trueColourOf8.pixels = std::string(1, '\0');
  mappedOf16.type = 1, mappedOf16.depth = 16, mappedOf16.mapType = 1, mappedOf16.mapEntryBits = 24,
  mappedOf16.pixels = std::string(2, '\0');
  for (const tTga* tga : {&greyOf24, &trueColourOf8, &mappedOf16}) {
    CRecordingAssetInformation* info = information();
    EXPECT_EQ(kcomFailure, readBytes(tga->file(), info)) << int(tga->type) << " " << int(tga->depth);
    EXPECT_EQ(0u, info->count());
    tResultCode result = kcomSuccess;
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(tga->file(), 0, &result)));
    EXPECT_EQ(kcomFailure, result);
    EXPECT_EQ(8000u, takeError());
  }
}

TEST_F(TargaImport, DamagedFilesFailWithAnErrorAndReadNothingOutsideTheStream) {
  tTga whole;
  whole.width = 4;
  whole.height = 3;
  whole.pixels = std::string(4 * 3 * 3, '\x22');
  tTga huge = whole;
  huge.width = huge.height = 65535;
  huge.depth = 32;  // 16 GB of pixels
  tTga cutRaw = whole;
  cutRaw.pixels.resize(cutRaw.pixels.size() - 1);
  tTga cutRunLength = whole;
  cutRunLength.type = 10;
  cutRunLength.pixels = bytes({0x83, 1, 2, 3, 0x83, 1, 2, 3, 0x83});
  tTga hugeRunLength = whole;
  hugeRunLength.type = 11;
  hugeRunLength.depth = 8;
  hugeRunLength.width = hugeRunLength.height = 65535;  // 4 GB from a few bytes
  hugeRunLength.pixels = bytes({0xFF, 1, 0xFF, 2});
  tTga mapPastTheEnd = whole;
  mapPastTheEnd.type = 1, mapPastTheEnd.depth = 8, mapPastTheEnd.mapType = 1, mapPastTheEnd.mapEntryBits = 24;
  mapPastTheEnd.mapLength = 200, mapPastTheEnd.pixels = std::string(12, '\0');
  const struct {
    const char* what;
    std::string file;
    bool described;  // whether the header passes: only the pixels fail
  } cases[] = {
      {"a size that overflows", huge.file(), false},
      {"raw rows past the stream", cutRaw.file(), true},
      {"run-length data cut short", cutRunLength.file(), true},
      {"run-length rows the stream cannot hold", hugeRunLength.file(), true},
      {"a colour map past the stream", mapPastTheEnd.file(), true},
  };
  for (const auto& c : cases) {
    tResultCode result = kcomSuccess;
    const CInterfacePtr<IPixmap> pixmap = preview(c.file, 0, &result);
    if (!c.described) {
      EXPECT_EQ(kcomFailure, result) << c.what;
      EXPECT_NE(0u, takeError()) << c.what;
      EXPECT_EQ(kcomFailure, readBytes(c.file, information())) << c.what;
      continue;
    }
    ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap)) << c.what;
    EXPECT_EQ(kcomSuccess, result);
    EXPECT_TRUE(pixelAt(pixmap, 0, 0).empty()) << c.what;
    EXPECT_EQ(8000u, takeError()) << c.what;
    // The record is made with what the header holds, without a thumbnail
    // that would fail, and with the problem told.
    CRecordingAssetInformation* info = information();
    EXPECT_EQ(kcomSuccess, readBytes(c.file, info)) << c.what;
    EXPECT_TRUE(info->has(g_fidWidth)) << c.what;
    EXPECT_FALSE(info->has(g_fidThumbnail)) << c.what;
    EXPECT_EQ(0u, info->text(g_fidReadProblems).find("Targa: ")) << c.what;
    EXPECT_EQ(0u, takeError()) << c.what;
  }
}

TEST_F(TargaImport, AFailedDecodeKeepsNothingSoALaterRequestDecodesAgain) {
  tTga tga;
  tga.width = 2;
  tga.pixels = "\x01\x02\x03";
  const std::string path = newFile(tga.file());
  const CInterfacePtr<IPixmap> pixmap = previewOfFile(path);
  ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap));
  EXPECT_TRUE(picture(pixmap).pixels.empty());
  EXPECT_EQ(8000u, takeError());
  // The rest of the pixels arrive: the same pixmap now decodes.
  std::ofstream(path, std::ios::binary | std::ios::app) << "\x04\x05\x06";
  EXPECT_EQ((tBytes{3, 2, 1, 6, 5, 4}), picture(pixmap).pixels);
}

}  // namespace targa_import_test
