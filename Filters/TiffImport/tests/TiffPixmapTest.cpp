// The TIFF filter's previews and thumbnails over files that ImageMagick
// and libtiff's tools write, compared with libtiff's own RGBA rendering of
// the same files (TIFFReadRGBAImage), and with the base library's and
// Little CMS's colour conversions for CMYK; pages, orientations, reduced
// copies and rectangles read on demand.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "ITIFFFilter.h"
#include "SubFilterClassIDs.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "TestStreamAsset.h"
#include "TiffTestSupport.h"
#include "comsComponentsFactory.h"
#include "reader/TiffImageDecoder.h"
#include "reader/TiffReader.h"
#include "reader/TiffReducedImage.h"
#include "upmColorConversion.h"

namespace {

class TiffPixmaps : public TiffFilterPlugIn {
 protected:
  // The file `name` of `options`, made in the test's folder.
  std::string picture(const std::string& name, const std::string& options, const std::string& geometry = "37x23") {
    const std::string path = folder.path(name);
    EXPECT_TRUE(makePicture(path, options, geometry)) << options;
    return path;
  }
  // `source` copied by tiffcp with `options` to `name`.
  std::string copied(const std::string& source, const std::string& options, const std::string& name) {
    const std::string path = folder.path(name);
    EXPECT_TRUE(runQuietly(std::string(TIFFCP_PROGRAM) + " " + options + " '" + source + "' '" + path + "'"));
    return path;
  }
};

TEST_F(TiffPixmaps, EveryKindRendersAsLibtiffRendersIt) {
  const struct {
    const char* name;
    const char* options;
    int tolerance;
  } kKinds[] = {
      {"fax.tif", "-monochrome -compress Fax", 0},
      {"group4.tif", "-monochrome -compress Group4", 0},
      {"grey4.tif", "-colorspace Gray -depth 4 -compress LZW", 0},
      {"grey16.tif", "-colorspace Gray -depth 16 -compress Zip", 1},
      {"palette.tif", "-colors 16 -type Palette -compress Zip", 0},
      {"palette2.tif", "-colors 4 -type Palette", 0},
      {"rgb.tif", "-type TrueColor -depth 8 -compress None", 0},
      {"rgb16.tif", "-depth 16 -compress LZW", 1},
      {"planar.tif", "-depth 8 -interlace Plane -compress RLE", 0},
      {"tiled.tif", "-depth 8 -define tiff:tile-geometry=16x16", 0},
      {"jpeg.tif", "-depth 8 -compress JPEG", 2},
      {"alpha.tif", "-depth 8 -alpha set -channel A -evaluate set 50% +channel", 1},
  };
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = picture(kind.name, kind.options);
    const tPixels pixels = pixelsOf(preview(path));
    ASSERT_EQ(37u, pixels.width) << pendingErrorParam();
    EXPECT_LE(worstDifference(pixels, libtiffRendering(path)), kind.tolerance);
  }
}

TEST_F(TiffPixmaps, LibtiffsCompressionsStripsAndTiles) {
  const std::string source = picture("source.tif", "-depth 8 -compress None");
  const struct {
    const char* options;
    u16 codec;
  } kCopies[] = {
      {"-t -w 16 -l 16 -c none", COMPRESSION_NONE}, {"-t -w 16 -l 32 -c lzw", COMPRESSION_LZW},
      {"-s -r 3 -c zip", COMPRESSION_ADOBE_DEFLATE}, {"-s -r 1 -c packbits", COMPRESSION_PACKBITS},
      {"-p separate -t -w 16 -l 16 -c lzw", COMPRESSION_LZW}, {"-c zstd", COMPRESSION_ZSTD},
      {"-c lzma", COMPRESSION_LZMA},             {"-c webp", COMPRESSION_WEBP},
      {"-c jpeg -r 16", COMPRESSION_JPEG},
  };
  for (const auto& copy : kCopies) {
    SCOPED_TRACE(copy.options);
    if (!TIFFIsCODECConfigured(copy.codec)) continue;
    const std::string path = copied(source, copy.options, "copy.tif");
    const int tolerance = copy.codec == COMPRESSION_JPEG || copy.codec == COMPRESSION_WEBP ? 2 : 0;
    EXPECT_LE(worstDifference(pixelsOf(preview(path)), libtiffRendering(path)), tolerance);
  }
}

// CMYK samples as the file stores them, by libtiff's scanlines.
std::vector<u8> storedCMYK(const std::string& path) {
  std::vector<u8> samples;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return samples;
  u32 width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::vector<u8> row(TIFFScanlineSize(tiff));
  for (u32 y = 0; y < height; ++y) {
    TIFFReadScanline(tiff, row.data(), y);
    samples.insert(samples.end(), row.begin(), row.begin() + width * 4);
  }
  TIFFClose(tiff);
  return samples;
}

TEST_F(TiffPixmaps, CMYKThroughTheBaseLibrarysConversionOrTheFilesProfile) {
  const std::string profile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  for (const bool profiled : {false, true}) {
    SCOPED_TRACE(profiled ? "with a profile" : "without a profile");
    const std::string path =
        picture("cmyk.tif", std::string("-colorspace CMYK -depth 8") + (profiled ? " -profile " + profile : ""));
    const std::vector<u8> cmyk = storedCMYK(path);
    std::vector<u8> expected(cmyk.size() / 4 * 3);
    if (profiled) {
      cmsHPROFILE source = cmsOpenProfileFromFile(profile.c_str(), "r"), sRGB = cmsCreate_sRGBProfile();
      cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_CMYK_8, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
      cmsDoTransform(transform, cmyk.data(), expected.data(), cmsUInt32Number(cmyk.size() / 4));
      cmsDeleteTransform(transform);
      cmsCloseProfile(source);
      cmsCloseProfile(sRGB);
    } else {
      for (size_t i = 0; i < cmyk.size() / 4; ++i) {
        colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(&cmyk[4 * i]),
                               reinterpret_cast<char*>(&expected[3 * i]));
      }
    }
    const tPixels pixels = pixelsOf(preview(path));
    ASSERT_EQ(24u, pixels.bits);
    EXPECT_EQ(expected, pixels.bytes);
  }
}

TEST_F(TiffPixmaps, AlphaIsKeptStraightWhetherStoredAssociatedOrNot) {
  const struct {
    const char* colour;
    const char* kind;
    u8 red, green;
  } kCases[] = {
      {"rgba(255,0,0,0.5)", "unassociated", 255, 0},
      {"rgba(255,0,0,0.5)", "associated", 255, 0},
      {"rgba(128,128,128,0.5)", "unassociated", 128, 128},  // grey and alpha
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.colour) + " " + c.kind);
    const std::string path = folder.path("half.tif");
    const std::string grey = c.red == c.green ? " -colorspace Gray" : "";
    ASSERT_TRUE(runQuietly(std::string(CONVERT_PROGRAM) + " -size 4x4 xc:'" + c.colour + "'" + grey +
                           " -depth 8 -define tiff:alpha=" + c.kind + " '" + path + "'"));
    const tPixels pixels = pixelsOf(preview(path));
    ASSERT_EQ(32u, pixels.bits);
    for (size_t i = 0; i < pixels.bytes.size(); i += 4) {
      EXPECT_NEAR(c.red, pixels.bytes[i], 2);
      EXPECT_NEAR(c.green, pixels.bytes[i + 1], 2);
      EXPECT_NEAR(128, pixels.bytes[i + 3], 1);
    }
  }
}

TEST_F(TiffPixmaps, PreviewsAndThumbnailsStandUprightInEveryOrientation) {
  useThumbnailSize(16);
  const std::string source = picture("source.tif", "-depth 8 -compress LZW", "24x10");
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string path = copied(source, "-r 3", "turned.tif"), upright = folder.path("upright.tif");
    ASSERT_TRUE(tiffset(path, 274, std::to_string(orientation)));
    ASSERT_TRUE(runQuietly(std::string(CONVERT_PROGRAM) + " '" + path + "' -auto-orient -compress None '" + upright + "'"));
    const tRendering expected = libtiffRendering(upright);
    EXPECT_EQ(0, worstDifference(pixelsOf(preview(path)), expected));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    const tPixels thumbnail = pixelsOf(info->pixmap(g_fidThumbnail));
    EXPECT_EQ(orientation >= 5 ? 7u : 16u, thumbnail.width);
    EXPECT_EQ(orientation >= 5 ? 16u : 7u, thumbnail.height);
  }
}

TEST_F(TiffPixmaps, ThumbnailsAreBoxAveragesOfTheSmallestCopyLargeEnough) {
  const std::string path = folder.path("pyramid.tif");
  const tSyntheticImage page{64, 48, 10, false, {{16, 12, 200, true, {}}}};
  ASSERT_TRUE(writeSyntheticTiff(path, {page, {32, 24, 100, true, {}}}));
  const struct {
    int size;
    u32 width;
    u8 grey;
  } kSizes[] = {{8, 8, 200}, {16, 16, 200}, {20, 20, 100}, {32, 32, 100}, {40, 40, 10}, {100, 64, 10}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(size.size);
    useThumbnailSize(size.size);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    const tPixels thumbnail = pixelsOf(info->pixmap(g_fidThumbnail));
    EXPECT_EQ(size.width, thumbnail.width);
    EXPECT_EQ(std::vector<u8>(thumbnail.bytes.size(), size.grey), thumbnail.bytes);
  }
  // A picture reduced by whole factors averages the pixels it covers, as
  // ImageMagick's -scale does.
  useThumbnailSize(16);
  const std::string noisy = picture("noisy.tif", "-depth 8", "64x48"), scaled = folder.path("scaled.tif");
  ASSERT_TRUE(runQuietly(std::string(CONVERT_PROGRAM) + " '" + noisy + "' -scale 16x12 -depth 8 '" + scaled + "'"));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(noisy, info));
  EXPECT_LE(worstDifference(pixelsOf(info->pixmap(g_fidThumbnail)), libtiffRendering(scaled)), 1);
}

TEST_F(TiffPixmaps, EveryPageIsReachableWithItsOwnPreview) {
  const std::string path = folder.path("pages.tif");
  ASSERT_TRUE(runQuietly(std::string(CONVERT_PROGRAM) + " -size 30x20 xc:red xc:lime -size 10x40 xc:blue -depth 8 '" +
                         path + "'"));
  for (const unsigned wanted : {0u, 5u}) {
    SCOPED_TRACE(wanted);
    const CInterfacePtr<IPixmap> pixmap = preview(path, wanted, wanted);
    ASSERT_TRUE(pixmap);
    CInterfacePtr<IMultiPage> pages;
    ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
    unsigned count = 0, maxWidth = 0, maxHeight = 0;
    EXPECT_EQ(kcomSuccess, pages->getPageCount(&count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(kcomSuccess, pages->getMaxSizes(&maxWidth, &maxHeight));
    EXPECT_EQ(wanted ? 8u : 30u, maxWidth);
    EXPECT_EQ(wanted ? 20u : 40u, maxHeight);
    const u8 kColours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (unsigned page : {2u, 0u, 1u}) {
      ASSERT_EQ(kcomSuccess, pages->setPage(page));
      const tPixels pixels = pixelsOf(pixmap);
      EXPECT_EQ(page == 2 ? (wanted ? 5u : 10u) : (wanted ? 8u : 30u), pixels.width);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(kColours[page][c], pixels.bytes[c]);
    }
    EXPECT_EQ(kcomFailure, pages->setPage(3));
    EXPECT_EQ(8000u, takeError());
    EXPECT_EQ(kColours[1][1], pixelsOf(pixmap).bytes[1]) << "the page shown before stays";
  }
}

TEST_F(TiffPixmaps, RectanglesOfAFullSizePreviewAreDecodedWhenAskedFor) {
  const std::string source = picture("source.tif", "-depth 8", "61x47");
  for (const char* options : {"-r 5 -c lzw", "-t -w 16 -l 16"}) {
    for (const int orientation : {1, 3, 6, 8}) {
      SCOPED_TRACE(std::string(options) + " orientation " + std::to_string(orientation));
      const std::string path = copied(source, options, "pieces.tif");
      ASSERT_TRUE(tiffset(path, 274, std::to_string(orientation)));
      const CInterfacePtr<IPixmap> pixmap = preview(path);
      const tPixels whole = pixelsOf(pixmap);
      ASSERT_FALSE(whole.bytes.empty());
      const struct {
        unsigned left, top, right, bottom;
      } kRectangles[] = {{0, 0, 1, 1}, {3, 40, 20, 44}, {whole.width - 1, whole.height - 1, whole.width, whole.height},
                         {10, 2, 11, whole.height}, {0, 11, whole.width, 12}};
      for (const auto& r : kRectangles) {
        std::vector<u8> piece(size_t(r.right - r.left) * (r.bottom - r.top) * 3);
        ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(r.left, r.top, r.right, r.bottom, unsigned(piece.size()),
                                                       piece.data()));
        for (unsigned y = r.top; y < r.bottom; ++y) {
          const u8* expected = &whole.bytes[(size_t(y) * whole.width + r.left) * 3];
          ASSERT_TRUE(std::equal(expected, expected + (r.right - r.left) * 3,
                                 &piece[size_t(y - r.top) * (r.right - r.left) * 3]));
        }
      }
    }
  }
}

TEST_F(TiffPixmaps, ATiffInsideALargerStreamThroughASubStream) {
  const std::string tiff = fileBytes(picture("inner.tif", "-depth 8"));
  CInterfacePtr<IDataStream> whole, inner;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&whole));
  const std::string bytes = std::string(1000, 'x') + tiff + std::string(500, 'y');
  ASSERT_EQ(kcomSuccess, whole->write(bytes.data(), bytes.size()));
  ASSERT_EQ(kcomSuccess, createSubStreamInstance(whole, 1000, tiff.size(), &inner));
  CTestStreamAsset* asset = CTestStreamAsset::create(inner, nullptr);
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &out));
  asset->Release();
  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
  static_cast<IPixmap*>(out)->Release();
  EXPECT_EQ(pixelsOf(preview(folder.path("inner.tif"))).bytes, pixelsOf(pixmap).bytes);
}

TEST_F(TiffPixmaps, OnlyPixmapsAndBothInterfacesAlike) {
  const std::string path = picture("rgb.tif", "-depth 8");
  CTestFileAsset asset(path);
  CInterfacePtr<ITIFFFilter> tiff;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_ITIFFFilter, reinterpret_cast<void**>(&tiff)));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, tiff->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, 0, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(kcomIndexOutOfRange, filter->getPreview(&asset, 1, IID_IPixmap, 0, 0, &out));
  ASSERT_EQ(kcomSuccess, tiff->getPreview(&asset, 0, IID_IPixmap, 10, 10, 1, &out));
  const tPixels throughTiff = pixelsOf(static_cast<IPixmap*>(out));
  static_cast<IPixmap*>(out)->Release();
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 10, 10, &out));
  EXPECT_EQ(throughTiff.bytes, pixelsOf(static_cast<IPixmap*>(out)).bytes);
  static_cast<IPixmap*>(out)->Release();
  // Asked at a size, the preview covers it; never larger than the image.
  EXPECT_EQ(16u, throughTiff.width);
  EXPECT_EQ(10u, throughTiff.height);
  EXPECT_EQ(37u, pixelsOf(preview(path, 500, 500)).width);
  EXPECT_EQ(0u, asset.held());
}

// A bilevel page of `width` x `height` white pixels in Group 4, written by
// libtiff row by row: a large picture that is cheap to make and to decode.
bool writeWhiteFax(const std::string& path, u32 width, u32 height) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<u8> row((width + 7) / 8, 0);
  bool written = true;
  for (u32 y = 0; y < height && written; ++y) written = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
  TIFFClose(tiff);
  return written;
}

// The decoder holds a band of the image, never the image: a picture whose
// RGBA rows take 4 times the decoder's largest buffer decodes band by band
// within a megabyte each, into a thumbnail and a full-size preview alike.
TEST_F(TiffPixmaps, ThePixelsAreDecodedBandByBandWithinTheBudget) {
  const std::string path = folder.path("poster.tif");
  constexpr u32 kWidth = 8192, kHeight = 8192;
  ASSERT_GE(u64(kWidth) * kHeight * 4, 4 * CTiffImageDecoder::kLargestBuffer);
  ASSERT_TRUE(writeWhiteFax(path, kWidth, kHeight));
  CInterfacePtr<IDataStream> stream;
  CTestFileAsset asset(path);
  ASSERT_EQ(kcomSuccess, asset.getDataStream(0, &stream));
  std::unique_ptr<CTiffReader> reader;
  ASSERT_EQ(kcomSuccess, CTiffReader::open(stream, &reader));
  CTiffImageDecoder decoder;
  ASSERT_TRUE(decoder.begin(reader.get()));
  EXPECT_LE(u64(decoder.bandRows()) * kWidth * 4, CTiffImageDecoder::kBandBytes);
  tTiffPicture picture;
  ASSERT_TRUE(tiffDecodeReduced(reader.get(), 256, 128, &picture));
  EXPECT_EQ(std::vector<u8>(256 * 128 * 3, 255), picture.pixels);
  // A row at the bottom of the full-size preview is there without the
  // rows above it being held.
  const CInterfacePtr<IPixmap> full = preview(path);
  std::vector<u8> row(kWidth * 3);
  ASSERT_EQ(kcomSuccess, full->getPixelsInRect(0, kHeight - 1, kWidth, kHeight, unsigned(row.size()), row.data()))
      << pendingErrorParam();
  EXPECT_EQ(std::vector<u8>(row.size(), 255), row);
}

}  // namespace
