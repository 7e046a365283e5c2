// The Paint Shop Pro filter plug-in created through the component registry
// by class ID, over files built block by block: the fields it reads, the
// thumbnail the options choose, the pixels of every depth and compression,
// and damaged files, which give an error or lose only the damaged image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "PspFileBuilder.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

using namespace psp_test;

// {34B336DD-9606-4BB0-B008-565BB40D3005}
constexpr _GUID kPspImportClass = {0x34B336DD, 0x9606, 0x4BB0, {0xB0, 0x08, 0x56, 0x5B, 0xB4, 0x0D, 0x30, 0x05}};

// Rows of `width` x `height` pixels of `bytesPerPixel` bytes, each byte a
// function of its place, so that a shifted or swapped byte shows.
std::string pattern(u32 width, u32 height, unsigned bytesPerPixel, unsigned seed = 0) {
  std::string out;
  for (u32 i = 0; i < width * height * bytesPerPixel; ++i) out += char((i * 37 + seed * 11 + 5) & 0xFF);
  return out;
}

// The red, green and blue planes of interleaved RGB rows.
std::vector<std::string> planesOf(const std::string& rgb) {
  std::vector<std::string> planes(3);
  for (size_t i = 0; i < rgb.size(); ++i) planes[i % 3] += rgb[i];
  return planes;
}

tImage rgbImage(u32 width, u32 height, u16 compression, u16 imageType, unsigned seed = 0) {
  tImage image;
  image.width = int32_t(width);
  image.height = int32_t(height);
  image.compression = compression;
  image.imageType = imageType;
  image.channels = planesOf(pattern(width, height, 3, seed));
  return image;
}

class PspImportTest : public FilterPlugInTest {
 protected:
  PspImportTest() : FilterPlugInTest(PSP_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPspImportClass) {}

  // The preview, or null when it is refused with `expected`.
  CInterfacePtr<IPixmap> preview(const std::string& bytes, tResultCode expected = kcomSuccess) {
    CTestFileAsset asset(folder.writeFile("preview.psp", bytes));
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }

  CRecordingAssetInformation* readBytes(const std::string& bytes, tResultCode expected = kcomSuccess) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(expected, read("image.psp", bytes, info));
    return info;
  }

  // Every pixel of the picture, rows top first.
  static std::string pixelsOf(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    std::string out(size_t(width) * height * bits / 8, '\0');
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(out.size()), out.data()));
    return out;
  }
  static void expectSize(IPixmap* pixmap, unsigned bits, unsigned width, unsigned height) {
    ASSERT_TRUE(pixmap);
    unsigned b = 0, w = 0, h = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&b, &w, &h));
    EXPECT_EQ(bits, b);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
  }
};

// A file of general attributes, then `blocks`.
std::string pspFile(const tGeneral& general, const std::string& blocks, u16 major = 5) {
  return fileHeader(major) + generalBlock(general) + blocks;
}

TEST_F(PspImportTest, EveryCompressionOfAColourCompositeAndThumbnailGivesThePixelsWritten) {
  for (u16 compression : {0, 1, 2, 3}) {
    SCOPED_TRACE(compression);
    tImage thumbnail = rgbImage(5, 3, compression, 1, 1);
    tImage composite = rgbImage(7, 4, compression, 0, 2);
    if (compression == 3) {
      for (tImage* image : {&thumbnail, &composite}) {
        image->channels.clear();
        image->jpeg = jpegOf(std::string(size_t(image->width * image->height), '\x60') +
                                 std::string(size_t(image->width * image->height) * 2, '\xA0'),
                             u32(image->width), u32(image->height));
      }
    }
    tGeneral general;
    general.width = 7;
    general.height = 4;
    general.compression = compression;
    const std::string file = pspFile(general, bankBlock({thumbnail, composite}));

    options.setOptionIntegerValue(thSrcOptionID, 1);
    CRecordingAssetInformation* info = readBytes(file);
    const CInterfacePtr<IPixmap> small = info->pixmap(g_fidThumbnail);
    expectSize(small, 24, 5, 3);
    const CInterfacePtr<IPixmap> large = preview(file);
    expectSize(large, 24, 7, 4);
    if (compression != 3) {
      EXPECT_EQ(pattern(5, 3, 3, 1), pixelsOf(small));
      EXPECT_EQ(pattern(7, 4, 3, 2), pixelsOf(large));
    } else {
      // The JPEG's own first pixel: its grey level, within the coding's loss.
      const std::string pixels = pixelsOf(large);
      EXPECT_NEAR(0x60, u8(pixels[0]), 8);
    }
  }
}

TEST_F(PspImportTest, FieldsComeFromTheAttributesTheCreatorAndTheComposite) {
  tGeneral general;
  general.width = 144;
  general.height = 72;
  general.compression = 2;
  general.layerCount = 3;
  tImage composite = rgbImage(144, 72, 2, 0);
  const std::string creator = creatorBlock({{0, std::string("Harbour\0", 8)},
                                            {3, "A. Painter"},
                                            {4, "(c) Nobody"},
                                            {5, "Boats at dawn"},
                                            {6, le32(1)},
                                            {99, "skipped"}});
  CRecordingAssetInformation* info = readBytes(pspFile(general, creator + bankBlock({composite}), 7));
  EXPECT_EQ("Paint Shop Pro Image", info->text(g_fidFileFormat));
  EXPECT_EQ("image/psp", info->text(g_fidFormatIdentifier));
  EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(1.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_EQ("Harbour", info->text(g_fidTitle));
  EXPECT_EQ("A. Painter", info->text(g_fidAuthor));
  EXPECT_EQ("(c) Nobody", info->text(g_fidCopyright));
  EXPECT_EQ("Boats at dawn", info->text(g_fidDescription));
  EXPECT_EQ("Paint Shop Pro", info->text(g_fidCreatingSoftware));
  EXPECT_EQ(7, info->integer(g_fidFormatVersion));
  EXPECT_EQ(3, info->integer(g_fidNumberOfLayers));
  EXPECT_EQ("LZ77", info->text(g_fidCompression));

  const std::string otherApplication = creatorBlock({{6, le32(4)}});
  EXPECT_EQ("Unknown Application",
            readBytes(pspFile(general, otherApplication + bankBlock({composite})))->text(g_fidCreatingSoftware));
  EXPECT_FALSE(readBytes(pspFile(general, bankBlock({composite})))->has(g_fidCreatingSoftware));
}

TEST_F(PspImportTest, AJpegImageIsDecodedOnlyAtTheSizeItsAttributesGive) {
  tGeneral general;
  general.greyscale = true;
  general.bitDepth = 8;
  general.width = 8;
  general.height = 8;
  general.compression = 3;
  tImage thumbnail, composite;
  for (tImage* image : {&thumbnail, &composite}) {
    image->width = 8;
    image->height = 8;
    image->bitDepth = 8;
    image->compression = 3;
    image->jpeg = jpegOf(std::string(64, '\x30'), 8, 8, true);
  }
  thumbnail.imageType = 1;
  options.setOptionIntegerValue(thSrcOptionID, 1);
  const std::string file = pspFile(general, bankBlock({thumbnail, composite}));
  // Grey JPEG data are brightness, as grey channels are: the thumbnail
  // gives them, the composite their complement.
  EXPECT_NEAR(0x30, u8(pixelsOf(readBytes(file)->pixmap(g_fidThumbnail))[0]), 2);
  EXPECT_NEAR(0xCF, u8(pixelsOf(preview(file))[0]), 2);
  composite.width = 9;
  thumbnail.height = 80000;
  preview(pspFile(general, bankBlock({thumbnail, composite})), kcomNotImplemented);
}

TEST_F(PspImportTest, CompressionNamesFollowTheComposite) {
  const struct {
    u16 compression;
    const char* name;
  } cases[] = {{0, "None"}, {1, "RLE"}, {2, "LZ77"}, {3, "JPEG"}, {9, "None"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compression);
    tImage composite = rgbImage(4, 2, c.compression, 0);
    composite.jpeg = jpegOf(pattern(4, 2, 3), 4, 2);
    tGeneral general;
    general.compression = c.compression;
    EXPECT_EQ(c.name, readBytes(pspFile(general, bankBlock({composite})))->text(g_fidCompression));
  }
}

TEST_F(PspImportTest, ASingleLayerWithoutBankIsTheCompositeWithTheGeneralSize) {
  tGeneral general;
  general.width = 6;
  general.height = 3;
  general.layerCount = 1;
  general.compression = 1;
  general.resolution = 3;
  tImage layer = rgbImage(6, 3, 1, 0, 4);
  const std::string file = pspFile(general, layerBankBlock(layer));
  CRecordingAssetInformation* info = readBytes(file);
  EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(1.0, info->real(g_fidHeight));
  EXPECT_EQ("RLE", info->text(g_fidCompression));
  const CInterfacePtr<IPixmap> pixmap = preview(file);
  expectSize(pixmap, 24, 6, 3);
  EXPECT_EQ(pattern(6, 3, 3, 4), pixelsOf(pixmap));
  EXPECT_EQ(pattern(6, 3, 3, 4), pixelsOf(info->pixmap(g_fidThumbnail)));
}

TEST_F(PspImportTest, TheThumbnailModeChoosesBetweenTheEmbeddedThumbnailAndTheComposite) {
  tGeneral general;
  general.width = 300;
  general.height = 226;
  const std::string file =
      pspFile(general, bankBlock({rgbImage(150, 113, 2, 1, 1), rgbImage(300, 226, 2, 0, 2)}));
  const struct {
    int mode;  // -1: not set
    unsigned width;
  } cases[] = {{-1, 300}, {2, 300}, {1, 150}, {0, 300}, {7, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    options = CMemoryOptions();
    if (c.mode >= 0) options.setOptionIntegerValue(thSrcOptionID, c.mode);
    expectSize(readBytes(file)->pixmap(g_fidThumbnail), 24, c.width, c.width == 300 ? 226 : 113);
  }
  // A size the thumbnail reaches lets mode 2 take it.
  options = CMemoryOptions();
  options.setOptionIntegerValue(thSizeOptionID, 150);
  expectSize(readBytes(file)->pixmap(g_fidThumbnail), 24, 150, 113);
  // A thumbnail that cannot be decoded leaves the composite to serve.
  options.setOptionIntegerValue(thSrcOptionID, 1);
  tImage broken = rgbImage(150, 113, 2, 1, 1);
  broken.channels[1] = "short";
  expectSize(readBytes(pspFile(general, bankBlock({broken, rgbImage(300, 226, 2, 0)})))->pixmap(g_fidThumbnail), 24,
             300, 226);
}

TEST_F(PspImportTest, AGreyCompositeIsDeliveredInvertedAndItsThumbnailAsStored) {
  tGeneral general;
  general.greyscale = true;
  general.bitDepth = 8;
  general.width = 3;
  general.height = 1;
  tImage thumbnail, composite;
  for (tImage* image : {&thumbnail, &composite}) {
    image->width = 3;
    image->height = 1;
    image->bitDepth = 8;
    image->channels = {std::string("\x00\x10\xFF", 3)};
    image->paletteCount = 0;
  }
  thumbnail.imageType = 1;
  options.setOptionIntegerValue(thSrcOptionID, 1);
  const std::string file = pspFile(general, bankBlock({thumbnail, composite}));
  CRecordingAssetInformation* info = readBytes(file);
  EXPECT_EQ(1, info->integer(g_fidColorMode));
  const CInterfacePtr<IPixmap> small = info->pixmap(g_fidThumbnail);
  expectSize(small, 8, 3, 1);
  EXPECT_EQ(std::string("\x00\x10\xFF", 3), pixelsOf(small));
  EXPECT_EQ(std::string("\xFF\xEF\x00", 3), pixelsOf(preview(file)));
}

TEST_F(PspImportTest, RunLengthRepeatsAboveOneHundredTwentyEightAndCopiesBelow) {
  tGeneral general;
  general.greyscale = true;
  general.bitDepth = 8;
  general.width = 6;
  general.height = 1;
  tImage composite;
  composite.width = 6;
  composite.height = 1;
  composite.bitDepth = 8;
  composite.compression = 0;  // stored as given: the run-length bytes below
  composite.channels = {std::string("\x83\x07\x02\x05\x06\x00\x09", 7)};
  // The bank is built uncompressed, so that the channel holds the bytes
  // above as they are, and then marked run-length coded: the compression
  // of its attribute record, 14 bytes into the chunk after the bank's
  // header (10), chunk (8) and the record's header (10).
  const size_t compressionAt = 10 + 8 + 10 + 14;
  std::string bank = bankBlock({composite});
  bank[compressionAt] = 1;
  const std::string file = pspFile(general, bank);
  // 131, 7 gives 7, 7, 7; 2, 5, 6 gives 5, 6; 0, 9 gives 9. Inverted.
  EXPECT_EQ(std::string("\xF8\xF8\xF8\xFA\xF9\xF6", 6), pixelsOf(preview(file)));
  // A run past the image's end, or data that end early, fail it.
  for (const std::string& bad : {std::string("\x86\x07\x02\x05\x06\x00\x09", 7), std::string("\x83\x07\x05\x05", 4)}) {
    composite.channels = {bad};
    std::string damaged = bankBlock({composite});
    damaged[compressionAt] = 1;
    preview(pspFile(general, damaged), kcomNotImplemented);
  }
}

TEST_F(PspImportTest, IndexedImagesUnpackPaddedRowsThroughTheirPalette) {
  const std::vector<std::vector<u8>> colors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  const struct {
    u16 depth;
    u32 width;
    std::string row;  // stored, padded to four bytes
    std::vector<u8> indices;
  } cases[] = {
      {1, 10, std::string("\xA0\x40\x00\x00", 4), {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      // 33 pixels of 4 bits take 17 bytes, padded to 20.
      {4, 33, std::string("\x12\x30") + std::string(14, '\0') + std::string("\x20\x00\x00\x00", 4),
       {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      {8, 3, std::string("\x03\x02\x01", 3), {3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    tGeneral general;
    general.bitDepth = c.depth;
    general.width = int32_t(c.width);
    general.height = 2;
    tImage composite;
    composite.width = int32_t(c.width);
    composite.height = 2;
    composite.bitDepth = c.depth;
    composite.compression = 2;
    composite.channels = {c.row + c.row};
    composite.palette = paletteEntries(colors);
    composite.paletteCount = 4;
    const CInterfacePtr<IPixmap> pixmap = preview(pspFile(general, bankBlock({composite})));
    expectSize(pixmap, 24, c.width, 2);
    std::string expected;
    for (int row = 0; row < 2; ++row)
      for (u8 index : c.indices) expected += std::string(colors[index].begin(), colors[index].end());
    EXPECT_EQ(expected, pixelsOf(pixmap));
    // One row too few is not the image.
    composite.channels = {c.row};
    preview(pspFile(general, bankBlock({composite})), kcomNotImplemented);
  }
}

TEST_F(PspImportTest, APaletteBlockOverridesTheCompositesAndMissingEntriesAreBlack) {
  tGeneral general;
  general.bitDepth = 8;
  general.width = 2;
  general.height = 1;
  tImage composite;
  composite.width = 2;
  composite.height = 1;
  composite.bitDepth = 8;
  composite.channels = {std::string("\x00\x05", 2)};
  composite.palette = paletteEntries({{1, 2, 3}});
  composite.paletteCount = 1;
  EXPECT_EQ(std::string("\x01\x02\x03\x00\x00\x00", 6), pixelsOf(preview(pspFile(general, bankBlock({composite})))));
  const std::string file = pspFile(general, bankBlock({composite}) + paletteBlock(paletteEntries({{9, 8, 7}}), 1));
  EXPECT_EQ(std::string("\x09\x08\x07\x00\x00\x00", 6), pixelsOf(preview(file)));
}

TEST_F(PspImportTest, TheUncompressedLengthMayCountOneChannelOrAll) {
  tImage composite = rgbImage(4, 2, 2, 0, 3);
  composite.uncompressedLength = 4 * 2 * 3;
  tGeneral general;
  EXPECT_EQ(pattern(4, 2, 3, 3), pixelsOf(preview(pspFile(general, bankBlock({composite})))));
  composite.uncompressedLength = 4 * 2 - 1;
  preview(pspFile(general, bankBlock({composite})), kcomNotImplemented);
}

TEST_F(PspImportTest, DamagedFilesGiveAnErrorOrLoseOnlyTheDamagedImage) {
  tGeneral general;
  const std::string thumbnail = bankBlock({rgbImage(4, 2, 2, 1, 1)});
  const std::string good = pspFile(general, bankBlock({rgbImage(4, 2, 2, 1, 1), rgbImage(4, 2, 2, 0, 2)}));
  tImage fifthChannel = rgbImage(4, 2, 0, 0, 2);
  fifthChannel.channels.push_back("alpha...");
  fifthChannel.channels.push_back("extra...");
  tImage hugePalette;
  hugePalette.bitDepth = 8;
  hugePalette.channels = {std::string(8, '\0')};
  hugePalette.palette = std::string(257 * 4, '\x40');
  hugePalette.paletteCount = 257;
  tGeneral indexed = general;
  indexed.bitDepth = 8;
  tImage wrongDepth = rgbImage(4, 2, 0, 0);
  tGeneral depth16 = general;
  depth16.bitDepth = 16;
  std::string lengthPastEnd = good;
  // The composite's last channel claims more compressed bytes than follow.
  const size_t lastChannel = lengthPastEnd.rfind("~BK");
  lengthPastEnd[lastChannel + 17] = '\x7F';
  const std::string noSignature = "Paint Shop Pro Image Fil_" + good.substr(25);

  const struct {
    const char* name;
    std::string file;
    tResultCode read;
    tResultCode preview;
    bool sized;  // the general attributes were read
  } cases[] = {
      {"no signature", noSignature, kcomFailure, kcomNotImplemented, false},
      {"signature only", good.substr(0, 25), kcomSuccess, kcomNotImplemented, false},
      {"cut file header", good.substr(0, 30), kcomSuccess, kcomNotImplemented, false},
      {"first block not general", fileHeader() + creatorBlock({}) + generalBlock(general), kcomSuccess,
       kcomNotImplemented, false},
      {"cut general attributes", good.substr(0, 36 + 10 + 20), kcomSuccess, kcomNotImplemented, false},
      {"cut block header", pspFile(general, thumbnail.substr(0, 6)), kcomSuccess, kcomNotImplemented, true},
      {"cut bank", good.substr(0, good.size() - 40), kcomSuccess, kcomNotImplemented, false},
      {"channel past the end", lengthPastEnd, kcomSuccess, kcomSuccess, true},
      {"fifth channel", pspFile(general, bankBlock({fifthChannel})), kcomSuccess, kcomSuccess, true},
      {"palette of 257", pspFile(indexed, bankBlock({hugePalette})), kcomSuccess, kcomNotImplemented, true},
      {"depth 16", pspFile(depth16, bankBlock({wrongDepth})), kcomSuccess, kcomNotImplemented, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = readBytes(c.file, c.read);
    if (c.read == kcomSuccess) {
      EXPECT_EQ("Paint Shop Pro Image", info->text(g_fidFileFormat));
    }
    EXPECT_EQ(c.sized, info->has(g_fidWidth));
    preview(c.file, c.preview);
  }
  // The damaged composite leaves its thumbnail as the preview.
  expectSize(preview(lengthPastEnd), 24, 4, 2);
}

}  // namespace
